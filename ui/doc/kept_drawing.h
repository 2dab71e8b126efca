// What a document was last drawn with, so that an unchanged frame costs
// little: the geometry of every element, and a picture of the whole output.
#ifndef UI_DOC_KEPT_DRAWING_H
#define UI_DOC_KEPT_DRAWING_H

#include <optional>

#include "ui/doc/painter.h"

namespace doc {

class ElementDocument;

// Each element's geometry is made once and drawn again until what it is
// made from changes. With a picture kept, a frame in which nothing moved is
// that picture drawn as one rectangle; elements whose paint alone changed
// are drawn again over it, inside the area they cover, on what lay under the
// document (kept as a second picture, unless the document's own background
// hides it). The picture is taken again once such
// an area has stayed the same for a while, and dropped whenever anything
// moves (a layout, a scroll, a new output size).
class KeptDrawing {
 public:
  // Frames an area drawn again over the picture stays unchanged before the
  // picture is taken anew.
  static constexpr int settle_frames = 30;

  KeptDrawing() = default;
  ~KeptDrawing();
  KeptDrawing(const KeptDrawing&) = delete;
  KeptDrawing& operator=(const KeptDrawing&) = delete;

  // Draws the document, which must be laid out, into the output of the
  // given size. keep_picture allows the picture: it needs the output to
  // hold the same under the document every frame, and the render
  // interface to save what it shows (SaveLayerAsTexture).
  void Render(ElementDocument& document, RenderInterface& render, FreeTypeFontEngine& fonts, LayoutEngine& layout,
              PictureCache& pictures, Vector2i output, bool keep_picture);

  // Hands back every geometry and texture made through the render
  // interface; the next frame makes them again.
  void Release();
  // The same for a document's kept drawing, when it has one.
  static void Release(ElementDocument& document);
  // The kept drawing of a document, made on first use.
  static KeptDrawing& Of(ElementDocument& document);

  // True when Render, called now with the same render interface and
  // output, would draw what it drew last: nothing moved or changed its paint
  // since. A host whose output still shows that frame may then leave it
  // undrawn; the picture is then taken only once paint changes again.
  bool Repeats(const ElementDocument& document, const RenderInterface& render, const LayoutEngine& layout,
               Vector2i output) const;

  // True when Render, called now with the same render interface and
  // output, would paint every pixel of the output itself: the picture is
  // kept and nothing moved, so it is drawn whole and opaque (or, should
  // most of it turn out stale, what lay under the document is drawn again
  // before the document). A host need not put anything under it then.
  bool CoversOutput(const ElementDocument& document, const RenderInterface& render, const LayoutEngine& layout,
                    Vector2i output) const;

  // Lets go of the pictures and their memory; the next frame that changes
  // paint draws the document whole and keeps a new one.
  void DropPicture();

  // A picture of the output is kept (for tests).
  bool HasPicture() const { return picture_ != 0; }

 private:
  // What the output shows inside (0, 0) to output_, as a texture.
  TextureHandle Save(Painter& painter);

  RenderInterface* render_ = nullptr;
  ElementDrawings drawings_;
  unsigned walk_ = 0;
  int laid_out_ = -1;
  Vector2i output_;
  TextureHandle picture_ = 0;
  // What lay under the document when the picture was taken; none when the
  // document's own background hid all of it.
  TextureHandle under_ = 0;
  // The area drawn again over the picture each frame, in output pixels.
  std::optional<Rectanglei> stale_;
  int settled_ = 0;
};

}  // namespace doc

#endif
