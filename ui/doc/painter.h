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

// What one element was last drawn with: its meshes, compiled once and drawn
// as long as what they were made from stays the same.
struct ElementDrawing {
  struct Piece {
    Mesh mesh;
    CompiledGeometryHandle geometry = 0;
    // A picture's texture, or else the glyph atlas page whose texture (as
    // it is when drawn) the mesh samples.
    TextureHandle texture = 0;
    int page = -1;
  };

  // What the pieces were made from: the paint (the text colour for text),
  Colourb background;
  Colourb borders[4];
  Colourb colour;
  // the box,
  Box box;
  Vector2f size;
  Rectanglef picture_rect;
  TextureHandle picture = 0;
  float opacity = -1;
  // and for text, its face and words (placed by the layout of that count).
  FaceHandle face = 0;
  int words_layout = -1;
  std::vector<LayoutEngine::Word> words;

  std::vector<Piece> pieces;
  // Where it was drawn last, and what it covered there.
  Vector2f at;
  Rectanglef ink;
  bool inked = false;
  // The last walk that met it.
  unsigned walk = 0;

  // The covered area in output pixels.
  Rectanglef Covered() const { return {ink.p0 + at, ink.p1 + at}; }
};

// The drawings of a document's elements, by element.
using ElementDrawings = std::unordered_map<const Element*, ElementDrawing>;

// Hands back every geometry the drawing holds and empties it.
void ReleaseDrawing(RenderInterface& render, ElementDrawing& drawing);

// Draws a laid-out document through a render interface: backgrounds,
// borders, text and pictures as geometry, in painting order, clipped by
// boxes whose overflow is not visible, with opacity applied to the colours.
// The geometry of each element is kept in the drawings and made again only
// when what it is made from changed.
class Painter {
 public:
  struct Clip {
    bool on = false;
    Rectanglei rect;
  };

  // walk tells this walk apart from earlier ones over the same drawings.
  Painter(RenderInterface& render, FreeTypeFontEngine& fonts, LayoutEngine& layout, PictureCache& pictures,
          ElementDrawings& drawings, unsigned walk);

  // Draws the whole tree under root.
  void Render(Element& root);
  // Draws what reaches into the region (output pixels), clipped to it.
  void RenderRegion(Element& root, Rectanglei region);
  // Brings the drawings up to date without drawing; returns the area (in
  // output pixels) whose look changed: what changed drawings covered before
  // and cover now. None when nothing changed.
  std::optional<Rectanglef> Refresh(Element& root);
  // The same for the given elements of root's tree and what they hold
  // alone, when nothing else can have changed how anything is drawn.
  std::optional<Rectanglef> Refresh(Element& root, const std::vector<Element*>& changed);
  // Draws a texture as one rectangle from (0, 0), under the clip.
  void DrawTexture(TextureHandle texture, Vector2i size, const Clip& clip);
  // Whether root, as last drawn, hides everything under it inside the
  // area: an opaque background over all of it.
  bool Hides(const Element& root, const Rectanglei& area) const;
  // Sets the scissor region to the clip, unless it is set so already.
  void ApplyClip(const Clip& clip);
  // Lets the clip go at the end of drawing.
  void Finish();


 private:
  enum class Mode { Draw, Refresh };

  void Paint(Element& element, float opacity, const Clip& clip);
  void PaintText(Element& text, const Element& parent, float opacity, const Clip& clip);
  // Notes, in a refresh, what a changed drawing covered before and covers now.
  void Changed(const Rectanglef& before, bool inked_before, const ElementDrawing& now);
  // Lets go, in a refresh, of a drawing this walk did not meet.
  void Drop(ElementDrawing& drawing);
  void Show(ElementDrawing& drawing, const Clip& clip);
  void Draw(const Mesh& mesh, CompiledGeometryHandle& geometry, Vector2f translation, TextureHandle texture);

  RenderInterface& render_;
  FreeTypeFontEngine& fonts_;
  LayoutEngine& layout_;
  PictureCache& pictures_;
  ElementDrawings& drawings_;
  unsigned walk_ = 0;
  Mode mode_ = Mode::Draw;
  // Draws only what reaches into it, when set.
  std::optional<Rectanglef> region_;
  Rectanglef changed_;
  bool any_changed_ = false;
  std::optional<Clip> applied_;
  std::vector<FreeTypeFontEngine::PageMesh> page_meshes_;
  Mesh cut_;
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
