#include "ui/doc/kept_drawing.h"

#include <algorithm>
#include <cmath>

#include "ui/doc/element_document.h"

namespace doc {

namespace {

// The whole pixels a changed area touches, one more around it, inside the
// output.
std::optional<Rectanglei> Pixels(const Rectanglef& area, Vector2i output) {
  const Rectanglei r{{std::max(0, static_cast<int>(std::floor(area.p0.x)) - 1),
                      std::max(0, static_cast<int>(std::floor(area.p0.y)) - 1)},
                     {std::min(output.x, static_cast<int>(std::ceil(area.p1.x)) + 1),
                      std::min(output.y, static_cast<int>(std::ceil(area.p1.y)) + 1)}};
  if (r.Width() <= 0 || r.Height() <= 0) return std::nullopt;
  return r;
}

Rectanglei Union(const Rectanglei& a, const Rectanglei& b) {
  return {{std::min(a.p0.x, b.p0.x), std::min(a.p0.y, b.p0.y)}, {std::max(a.p1.x, b.p1.x), std::max(a.p1.y, b.p1.y)}};
}

long long Area(const Rectanglei& r) { return static_cast<long long>(r.Width()) * r.Height(); }

}  // namespace

KeptDrawing::~KeptDrawing() { Release(); }

void KeptDrawing::Release() {
  if (render_) {
    for (auto& [element, drawing] : drawings_) ReleaseDrawing(*render_, drawing);
  }
  drawings_.clear();
  DropPicture();
  laid_out_ = -1;
}

void KeptDrawing::Release(ElementDocument& document) {
  if (document.drawing_) document.drawing_->Release();
}

KeptDrawing& KeptDrawing::Of(ElementDocument& document) {
  if (!document.drawing_) document.drawing_ = std::make_unique<KeptDrawing>();
  return *document.drawing_;
}

void KeptDrawing::DropPicture() {
  if (render_) {
    if (picture_) render_->ReleaseTexture(picture_);
    if (under_) render_->ReleaseTexture(under_);
  }
  picture_ = 0;
  under_ = 0;
  stale_.reset();
  settled_ = 0;
}

TextureHandle KeptDrawing::Save(Painter& painter) {
  painter.ApplyClip(Painter::Clip{true, {{0, 0}, output_}});
  const TextureHandle saved = render_->SaveLayerAsTexture();
  painter.Finish();
  return saved;
}

bool KeptDrawing::Repeats(const ElementDocument& document, const RenderInterface& render, const LayoutEngine& layout,
                          Vector2i output) const {
  // Nothing moved or changed its paint since the last Render: whether it
  // drew the picture or the document, it would come out the same. A paint
  // change that turns out to change no pixel is taken as a change.
  return render_ == &render && !document.positions_dirty_ && !document.repaint_dirty_ &&
         layout.layout_count() == laid_out_ && output == output_;
}

bool KeptDrawing::CoversOutput(const ElementDocument& document, const RenderInterface& render,
                               const LayoutEngine& layout, Vector2i output) const {
  return picture_ && render_ == &render && !document.positions_dirty_ && layout.layout_count() == laid_out_ &&
         output == output_;
}

void KeptDrawing::Render(ElementDocument& document, RenderInterface& render, FreeTypeFontEngine& fonts,
                         LayoutEngine& layout, PictureCache& pictures, Vector2i output, bool keep_picture) {
  if (render_ != &render) {
    Release();
    render_ = &render;
  }
  Painter painter(render, fonts, layout, pictures, drawings_, ++walk_);
  const bool moved = document.positions_dirty_ || layout.layout_count() != laid_out_ || output != output_;
  const bool repaint = document.repaint_dirty_;
  const std::optional<std::vector<Element*>> repainted = document.TakeRepainted();
  document.positions_dirty_ = false;
  document.repaint_dirty_ = false;
  laid_out_ = layout.layout_count();
  output_ = output;

  if (!keep_picture || moved) {
    DropPicture();
    painter.Render(document);
    painter.Finish();
    return;
  }
  if (!picture_) {
    // Nothing moved since the last frame: this one is worth keeping. What
    // lies under the document is kept too, unless the document's own
    // background hides all of it.
    painter.Refresh(document);
    const bool hidden = painter.Hides(document, {{0, 0}, output_});
    if (!hidden) under_ = Save(painter);
    painter.Render(document);
    painter.Finish();
    if (hidden || under_) picture_ = Save(painter);
    if (!picture_) DropPicture();
    return;
  }

  if (repaint) {
    // Only what changed its paint, and what it holds, needs a look: a
    // pulsing button costs its own few elements, not the whole document.
    const std::optional<Rectanglef> changed =
        repainted ? painter.Refresh(document, *repainted) : painter.Refresh(document);
    if (const std::optional<Rectanglei> area = changed ? Pixels(*changed, output_) : std::nullopt) {
      stale_ = stale_ ? Union(*stale_, *area) : *area;
      settled_ = 0;
    }
  }
  if (stale_ && 2 * Area(*stale_) > Area({{0, 0}, output_})) {
    // Most of the picture is out of date: start again from the document,
    // on what lay under it, which the host may have left undrawn.
    if (under_) painter.DrawTexture(under_, output_, Painter::Clip{});
    DropPicture();
    painter.Render(document);
    painter.Finish();
    return;
  }
  painter.DrawTexture(picture_, output_, Painter::Clip{});
  if (stale_) {
    if (under_) painter.DrawTexture(under_, output_, Painter::Clip{true, *stale_});
    painter.RenderRegion(document, *stale_);
    painter.Finish();
    if (++settled_ >= settle_frames) {
      if (const TextureHandle now = Save(painter)) {
        render.ReleaseTexture(picture_);
        picture_ = now;
        stale_.reset();
      }
      settled_ = 0;
    }
  }
  painter.Finish();
}

}  // namespace doc
