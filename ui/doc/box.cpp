// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/doc/box.h"

namespace doc {

Vector2f Box::GetSize(BoxArea area) const {
  Vector2f size = content_;
  // Walks outward from Padding down to area; Content is index 3, so its loop never runs. Border,
  // for example, adds left plus right padding and border to x, and top plus bottom to y.
  for (int a = static_cast<int>(BoxArea::Padding); a >= static_cast<int>(area); --a) {
    size.x += edges_[a][1] + edges_[a][3];
    size.y += edges_[a][0] + edges_[a][2];
  }
  return size;
}

Vector2f Box::GetPosition(BoxArea area) const {
  Vector2f at;
  int border = static_cast<int>(BoxArea::Border);
  // Margin lies outside the border box, so its corner is minus the left and top margins; the other
  // areas add border, then padding, inward.
  if (area == BoxArea::Margin) return {-edges_[0][3], -edges_[0][0]};
  for (int a = border; a < static_cast<int>(area); ++a) at += Vector2f(edges_[a][3], edges_[a][0]);
  return at;
}

float Box::GetEdge(BoxArea area, BoxEdge edge) const {
  // edges_ has no Content row, so Content reads as 0 here and SetEdge ignores it.
  if (area == BoxArea::Content) return 0.0f;
  return edges_[static_cast<int>(area)][static_cast<int>(edge)];
}

void Box::SetEdge(BoxArea area, BoxEdge edge, float size) {
  if (area == BoxArea::Content) return;
  edges_[static_cast<int>(area)][static_cast<int>(edge)] = size;
}

}  // namespace doc
