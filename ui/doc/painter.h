#ifndef UI_DOC_PAINTER_H
#define UI_DOC_PAINTER_H

#include <optional>
#include <unordered_map>

#include "ui/doc/element.h"
#include "ui/doc/freetype_font_engine.h"
#include "ui/doc/layout_engine.h"
#include "ui/doc/mesh.h"
#include "ui/doc/render_interface.h"

namespace doc {

// Pictures named by documents, loaded once per source text through the
// render interface. A source that failed is not asked for again until the
// textures are released.
class PictureCache {
 public:
  struct Picture {
    TextureHandle texture = 0;
    Vector2i size;
  };
  const Picture& Get(RenderInterface& render, const String& source);
  // Hands every texture back; pictures load again on next use.
  void Release(RenderInterface& render);
  // Forgets every texture without handing it back.
  void Forget() { pictures_.clear(); }

 private:
  std::unordered_map<String, Picture> pictures_;
};

// Draws a laid-out document through a render interface: backgrounds,
// borders, text and pictures as geometry, in painting order, clipped by
// boxes whose overflow is not visible, with opacity applied to the colours.
class Painter {
 public:
  struct Clip {
    bool on = false;
    Rectanglei rect;
  };

  Painter(RenderInterface& render, FreeTypeFontEngine& fonts, LayoutEngine& layout, PictureCache& pictures);

  void Render(Element& root);

  // The topmost element under a point (output pixels), respecting clipping;
  // nullptr when none.
  Element* ElementAt(Element& root, Vector2f point);

 private:
  void Paint(Element& element, float opacity, const Clip& clip);
  void PaintText(Element& text, const Element& parent, float opacity);
  void Draw(const Mesh& mesh, Vector2f translation, TextureHandle texture);
  void ApplyClip(const Clip& clip);
  Element* Hit(Element& element, Vector2f point, const Clip& clip);

  RenderInterface& render_;
  FreeTypeFontEngine& fonts_;
  LayoutEngine& layout_;
  PictureCache& pictures_;
  Mesh mesh_;
  TexturedMeshList text_meshes_;
  std::optional<Clip> applied_;
};

// The painting order of an element's children: those in the flow first,
// then positioned ones by z-index (document order among equals); negative
// z-indices come before the flow.
std::vector<Element*> PaintOrder(Element& element);

// The clip rectangle a box with hidden or scrolling overflow gives its
// children: its padding box in whole output pixels.
Rectanglei ClipRectangle(const Element& element);

}  // namespace doc

#endif
