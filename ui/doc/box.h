// SPDX-License-Identifier: GPL-3.0-or-later
// The laid-out box of an element: content size and the edges around it.
#ifndef UI_DOC_BOX_H
#define UI_DOC_BOX_H

#include "ui/doc/types.h"

namespace doc {

enum class BoxArea { Margin, Border, Padding, Content };
enum class BoxEdge { Top, Right, Bottom, Left };

class Box {
 public:
  Box() = default;
  explicit Box(Vector2f content_size) : content_(content_size) {}

  // The size of an area: the content plus every edge outside it up to area.
  Vector2f GetSize(BoxArea area = BoxArea::Content) const;
  // Where an area's top-left corner lies relative to the border box's.
  Vector2f GetPosition(BoxArea area = BoxArea::Content) const;
  float GetEdge(BoxArea area, BoxEdge edge) const;

  void SetContent(Vector2f content_size) { content_ = content_size; }
  // area is Margin, Border or Padding.
  void SetEdge(BoxArea area, BoxEdge edge, float size);

  bool operator==(const Box&) const = default;

 private:
  Vector2f content_;
  // [area][edge] for Margin, Border and Padding.
  float edges_[3][4] = {};
};

}  // namespace doc

#endif
