/*
 * Draws an element tree as geometry through a render interface, keeping each element's meshes in
 * an ElementDrawings map keyed by element and rebuilding them only when their inputs change. Paint
 * walks the tree in PaintOrder, carrying the multiplied opacity and the clip down; it builds or
 * reuses a drawing of the background, borders and img picture, PaintText does the same for text
 * from layout words and font page meshes, and Show draws them. Every drawing a walk reaches is
 * stamped with walk_, and Render and Refresh release those with another stamp afterwards. In
 * Refresh mode nothing is drawn; Changed and Drop instead gather into changed_ the union of the
 * areas drawings covered before and cover now. ApplyClip remembers the scissor state in applied_
 * to avoid repeated calls, and Finish turns the scissor off.
 */
#include "ui/doc/painter.h"

#include <algorithm>
#include <cmath>

namespace doc {

namespace {

// Text nodes are told apart by this tag name; PaintOrder keeps them in the flow and Paint hands
// them to PaintText along with their parent.
bool IsText(const Element& element) { return element.GetTagName() == "#text"; }

// Snapping to whole pixels keeps positions comparable between walks: (10.4, 3.6) becomes (10, 4).
Vector2f Rounded(Vector2f v) { return {std::round(v.x), std::round(v.y)}; }

Rectanglei Intersect(Rectanglei a, Rectanglei b) {
  Rectanglei r{{std::max(a.p0.x, b.p0.x), std::max(a.p0.y, b.p0.y)},
               {std::min(a.p1.x, b.p1.x), std::min(a.p1.y, b.p1.y)}};
  // A clip with no overlap collapses to zero width or height instead of turning negative, which
  // the emptiness tests in Paint catch: {0,0}-{10,10} and {20,0}-{30,10} give {20,0}-{20,10}.
  if (r.p1.x < r.p0.x) r.p1.x = r.p0.x;
  if (r.p1.y < r.p0.y) r.p1.y = r.p0.y;
  return r;
}

bool Overlap(const Rectanglef& a, const Rectanglef& b) {
  // Strict comparisons, so rectangles that only touch along an edge do not overlap.
  return a.p0.x < b.p1.x && b.p0.x < a.p1.x && a.p0.y < b.p1.y && b.p0.y < a.p1.y;
}

Rectanglef Union(const Rectanglef& a, const Rectanglef& b) {
  return {{std::min(a.p0.x, b.p0.x), std::min(a.p0.y, b.p0.y)}, {std::max(a.p1.x, b.p1.x), std::max(a.p1.y, b.p1.y)}};
}

// The area a drawing's vertices cover, relative to where it is drawn.
void Ink(ElementDrawing& drawing) {
  // ink becomes the bounding box of every vertex of every piece; with no vertices inked stays
  // false, and ink is then ignored by Changed, Drop and Show.
  drawing.inked = false;
  for (const ElementDrawing::Piece& piece : drawing.pieces) {
    for (const Vertex& v : piece.mesh.vertices) {
      const Rectanglef point{v.position, v.position};
      drawing.ink = drawing.inked ? Union(drawing.ink, point) : point;
      drawing.inked = true;
    }
  }
}

// The clip that an element's children live under.
Painter::Clip ChildClip(const Element& element, const Painter::Clip& clip);

}  // namespace

const PictureCache::Picture& PictureCache::Get(RenderInterface& render, const String& source) {
  auto found = pictures_.find(source);
  if (found != pictures_.end()) return found->second;
  // operator[] inserts the entry before the load, so a failed source stays cached with texture 0
  // and zero size and is not loaded again.
  Picture& picture = pictures_[source];
  picture.texture = render.LoadTexture(picture.size, source);
  if (!picture.texture) picture.size = {};
  return picture;
}

void PictureCache::Release(RenderInterface& render) {
  for (auto& [source, picture] : pictures_) {
    if (picture.texture) render.ReleaseTexture(picture.texture);
  }
  pictures_.clear();
}

void ReleaseDrawing(RenderInterface& render, ElementDrawing& drawing) {
  for (ElementDrawing::Piece& piece : drawing.pieces) {
    if (piece.geometry) render.ReleaseGeometry(piece.geometry);
  }
  drawing.pieces.clear();
  // Clearing inked stops Changed and Drop from counting the released drawing's old ink.
  drawing.inked = false;
}

std::vector<Element*> PaintOrder(Element& element) {
  std::vector<Element*> flow;
  std::vector<Element*> positioned;
  for (int i = 0; i < element.GetNumChildren(); ++i) {
    Element* child = element.GetChild(i);
    // Text always stays in the flow; any element whose position is not static is positioned.
    if (!IsText(*child) && child->GetComputedValues().position() != Style::Position::Static) {
      positioned.push_back(child);
    } else {
      flow.push_back(child);
    }
  }
  if (positioned.empty()) return flow;
  const auto z = [](const Element* e) {
    const auto& cv = e->GetComputedValues();
    // An auto z-index sorts as 0.
    return cv.z_index_auto() ? 0 : cv.z_index();
  };
  // A stable sort keeps document order among equal z-indices.
  std::stable_sort(positioned.begin(), positioned.end(),
                   [&](const Element* a, const Element* b) { return z(a) < z(b); });
  std::vector<Element*> order;
  order.reserve(flow.size() + positioned.size());
  // With sorted z-indices -2, 0, 3 the order is the -2 child, then the flow, then the 0 and 3
  // children.
  auto first_non_negative =
      std::find_if(positioned.begin(), positioned.end(), [&](const Element* e) { return z(e) >= 0; });
  order.insert(order.end(), positioned.begin(), first_non_negative);
  order.insert(order.end(), flow.begin(), flow.end());
  order.insert(order.end(), first_non_negative, positioned.end());
  return order;
}

Rectanglei ClipRectangle(const Element& element) {
  const Vector2f origin = element.GetAbsoluteOffset(BoxArea::Padding);
  const Vector2f size = element.GetBox().GetSize(BoxArea::Padding);
  const Vector2f far = origin + size;
  // Each edge is rounded separately: origin (10.5, 3.2) and size (20, 10) give {11,3}-{31,13}.
  return {{static_cast<int>(std::round(origin.x)), static_cast<int>(std::round(origin.y))},
          {static_cast<int>(std::round(far.x)), static_cast<int>(std::round(far.y))}};
}

namespace {
Painter::Clip ChildClip(const Element& element, const Painter::Clip& clip) {
  if (element.GetComputedValues().overflow() == Style::Overflow::Visible) return clip;
  const Rectanglei own = ClipRectangle(element);
  // A clipping box narrows the clip it inherits, or starts one when none is on.
  return {true, clip.on ? Intersect(clip.rect, own) : own};
}
}  // namespace

Painter::Painter(RenderInterface& render, FreeTypeFontEngine& fonts, LayoutEngine& layout, PictureCache& pictures,
                 ElementDrawings& drawings, unsigned walk)
    : render_(render), fonts_(fonts), layout_(layout), pictures_(pictures), drawings_(drawings), walk_(walk) {
  // The font engine gets the render interface before Show asks it for page textures.
  fonts_.UseRenderInterface(render_);
}

void Painter::Render(Element& root) {
  mode_ = Mode::Draw;
  // A full draw has no region, starts at opacity 1 with no clip, and afterwards releases every
  // drawing this walk did not stamp: elements removed from the tree or skipped as hidden.
  region_.reset();
  Paint(root, 1.0f, Clip{});
  // What was not drawn this time is gone from the output.
  for (auto it = drawings_.begin(); it != drawings_.end();) {
    if (it->second.walk == walk_) {
      ++it;
      continue;
    }
    ReleaseDrawing(render_, it->second);
    it = drawings_.erase(it);
  }
}

void Painter::RenderRegion(Element& root, Rectanglei region) {
  mode_ = Mode::Draw;
  region_ = Rectanglef{{static_cast<float>(region.p0.x), static_cast<float>(region.p0.y)},
                       {static_cast<float>(region.p1.x), static_cast<float>(region.p1.y)}};
  Paint(root, 1.0f, Clip{true, region});
  region_.reset();
}

std::optional<Rectanglef> Painter::Refresh(Element& root) {
  mode_ = Mode::Refresh;
  any_changed_ = false;
  Paint(root, 1.0f, Clip{});
  for (auto it = drawings_.begin(); it != drawings_.end();) {
    if (it->second.walk == walk_) {
      ++it;
      continue;
    }
    // Drop records what the unmet drawing covered before releasing it, so that area is repainted.
    Drop(it->second);
    it = drawings_.erase(it);
  }
  mode_ = Mode::Draw;
  if (!any_changed_) return std::nullopt;
  return changed_;
}

std::optional<Rectanglef> Painter::Refresh(Element& root, const std::vector<Element*>& changed) {
  mode_ = Mode::Refresh;
  any_changed_ = false;
  // line gathers the element's ancestors from its parent up to and including root.
  std::vector<const Element*> line;
  for (Element* element : changed) {
    // Text is drawn by its element, with that element's colour.
    if (IsText(*element)) element = element->GetParentNode();
    if (!element) continue;
    // The opacity and the clip the element is drawn under come down from
    // its ancestors, as in a walk from the root.
    line.clear();
    const Element* top = element->GetParentNode();
    for (; top && top != &root; top = top->GetParentNode()) line.push_back(top);
    // An element whose ancestor chain ends without meeting root is not in root's tree and is
    // skipped.
    if (element != &root && top != &root) continue;
    if (element != &root) line.push_back(&root);
    float opacity = 1.0f;
    Clip clip;
    bool shown = true;
    // Walks from root down to the parent, compounding opacity and narrowing the clip as Paint
    // would; shown turns false once an ancestor has display none, no opacity left, or arrives
    // under an empty clip.
    for (auto it = line.rbegin(); it != line.rend() && shown; ++it) {
      const Style::ComputedValues& cv = (*it)->GetComputedValues();
      opacity *= std::clamp(cv.opacity(), 0.0f, 1.0f);
      shown = cv.display() != Style::Display::None && opacity > 0 &&
              !(clip.on && (clip.rect.Width() <= 0 || clip.rect.Height() <= 0));
      clip = ChildClip(**it, clip);
    }
    if (shown) Paint(*element, opacity, clip);
    // What it and what it holds drew before and no longer draw.
    std::vector<Element*> below{element};
    while (!below.empty()) {
      Element* e = below.back();
      below.pop_back();
      auto found = drawings_.find(e);
      if (found != drawings_.end() && found->second.walk != walk_) {
        Drop(found->second);
        drawings_.erase(found);
      }
      for (int i = 0; i < e->GetNumChildren(); ++i) below.push_back(e->GetChild(i));
    }
  }
  mode_ = Mode::Draw;
  if (!any_changed_) return std::nullopt;
  return changed_;
}

void Painter::Drop(ElementDrawing& drawing) {
  // Only a drawing with ink adds to the changed area.
  if (drawing.inked) {
    changed_ = any_changed_ ? Union(changed_, drawing.Covered()) : drawing.Covered();
    any_changed_ = true;
  }
  ReleaseDrawing(render_, drawing);
}

void Painter::Finish() {
  // Forgetting applied_ makes the next ApplyClip set the scissor state afresh.
  if (applied_ && applied_->on) render_.EnableScissorRegion(false);
  applied_.reset();
}

void Painter::ApplyClip(const Clip& clip) {
  // Two clips that are both off count as equal whatever their rectangles.
  if (applied_ && applied_->on == clip.on && (!clip.on || applied_->rect == clip.rect)) return;
  if (clip.on) {
    // The scissor is enabled only on the change from off or unknown; with nothing applied and the
    // clip off, no call is made.
    if (!applied_ || !applied_->on) render_.EnableScissorRegion(true);
    render_.SetScissorRegion(clip.rect);
  } else if (applied_ && applied_->on) {
    render_.EnableScissorRegion(false);
  }
  applied_ = clip;
}

void Painter::Draw(const Mesh& mesh, CompiledGeometryHandle& geometry, Vector2f translation, TextureHandle texture) {
  if (mesh.empty()) return;
  // Geometry is compiled on first use and stored through the reference for later draws; a failed
  // compile leaves 0, draws nothing and is tried again next time.
  if (!geometry) geometry = render_.CompileGeometry(mesh.vertices, mesh.indices);
  if (!geometry) return;
  render_.RenderGeometry(geometry, translation, texture);
}

void Painter::DrawTexture(TextureHandle texture, Vector2i size, const Clip& clip) {
  Mesh quad;
  // White over the full texture coordinates (0,0)-(1,1); a zero size gives an empty quad and draws
  // nothing.
  AddRectangle(quad, {{0, 0}, {static_cast<float>(size.x), static_cast<float>(size.y)}}, {255, 255, 255, 255},
               {{0, 0}, {1, 1}});
  if (quad.empty()) return;
  ApplyClip(clip);
  CompiledGeometryHandle geometry = 0;
  Draw(quad, geometry, {0, 0}, texture);
  // The geometry is compiled for this one draw and released at once.
  if (geometry) render_.ReleaseGeometry(geometry);
}

bool Painter::Hides(const Element& root, const Rectanglei& area) const {
  auto found = drawings_.find(&root);
  if (found == drawings_.end()) return false;
  const ElementDrawing& drawing = found->second;
  const Rectanglef frame{drawing.at, drawing.at + drawing.size};
  // Needs a fully opaque background at full opacity and the drawn frame covering the whole area;
  // borders and text do not count.
  return drawing.background.alpha == 255 && drawing.opacity >= 1.0f && frame.p0.x <= area.p0.x &&
         frame.p0.y <= area.p0.y && frame.p1.x >= area.p1.x && frame.p1.y >= area.p1.y;
}

void Painter::Changed(const Rectanglef& before, bool inked_before, const ElementDrawing& now) {
  if (mode_ != Mode::Refresh) return;
  if (inked_before) {
    // Both the old and the new place are added, so a drawing that only moved marks where it was
    // and where it is.
    changed_ = any_changed_ ? Union(changed_, before) : before;
    any_changed_ = true;
  }
  if (now.inked) {
    changed_ = any_changed_ ? Union(changed_, now.Covered()) : now.Covered();
    any_changed_ = true;
  }
}

void Painter::Show(ElementDrawing& drawing, const Clip& clip) {
  if (mode_ != Mode::Draw || !drawing.inked) return;
  // In a region draw, drawings that do not reach into the region are skipped entirely.
  if (region_ && !Overlap(drawing.Covered(), *region_)) return;
  ApplyClip(clip);
  for (ElementDrawing::Piece& piece : drawing.pieces) {
    // Glyph pieces look up their page texture at draw time instead of storing it.
    const TextureHandle texture = piece.page >= 0 ? fonts_.PageTexture(piece.page) : piece.texture;
    // Untextured pieces are cut to the region, given relative to drawing.at because meshes are
    // local, and compiled into throwaway geometry; textured pieces keep using their cached
    // geometry under the scissor.
    if (region_ && !texture) {
      // A large box drawn whole under a small scissor still costs a software
      // rasteriser its whole area: only the part in the region is drawn.
      cut_.clear();
      ClipRectangles(piece.mesh, {region_->p0 - drawing.at, region_->p1 - drawing.at}, cut_);
      CompiledGeometryHandle geometry = 0;
      Draw(cut_, geometry, drawing.at, 0);
      if (geometry) render_.ReleaseGeometry(geometry);
      continue;
    }
    Draw(piece.mesh, piece.geometry, drawing.at, texture);
  }
}

void Painter::Paint(Element& element, float opacity, const Clip& clip) {
  const Style::ComputedValues& cv = element.GetComputedValues();
  // Returning before any drawing is stamped leaves this element's and its subtree's drawings to be
  // released by the sweep.
  if (cv.display() == Style::Display::None) return;
  // Opacity compounds down the tree: 0.5 under a 0.5 parent gives 0.25.
  opacity *= std::clamp(cv.opacity(), 0.0f, 1.0f);
  if (opacity <= 0) return;
  // An empty clip shows nothing of this element or what it holds.
  if (clip.on && (clip.rect.Width() <= 0 || clip.rect.Height() <= 0)) return;

  // Hidden visibility skips the element's own drawing and its text, but child elements are still
  // painted.
  if (cv.visibility() == Style::Visibility::Visible) {
    const Vector2f origin = element.GetAbsoluteOffset(BoxArea::Border);
    const Vector2f at = Rounded(origin);
    const Box& box = element.GetBox();
    // The size runs to the rounded far corner so adjacent boxes meet without gaps: origin 10.4 and
    // width 20.3 give at 10 and size round(30.7) - 10 = 21.
    const Vector2f size = Rounded(origin + box.GetSize(BoxArea::Border)) - at;
    TextureHandle picture = 0;
    Rectanglef picture_rect;
    if (element.GetTagName() == "img") {
      const String* source = element.GetAttributeText("src");
      if (source && !source->empty()) {
        picture = pictures_.Get(render_, *source).texture;
        if (picture) {
          // The picture rectangle is kept relative to at, like every mesh in the drawing.
          const Vector2f content = Rounded(element.GetAbsoluteOffset(BoxArea::Content)) - at;
          picture_rect = {content, content + Rounded(box.GetSize(BoxArea::Content))};
        }
      }
    }

    const Colourb borders[4] = {cv.border_top_color(), cv.border_right_color(), cv.border_bottom_color(),
                                cv.border_left_color()};
    // A new element gets a default drawing, and fresh forces a rebuild.
    auto [found, fresh] = drawings_.try_emplace(&element);
    ElementDrawing& drawing = found->second;
    // Position is left out of same because moving changes only the translation, not the meshes.
    const bool same = !fresh && drawing.background == cv.background_color() &&
                      std::equal(borders, borders + 4, drawing.borders) && drawing.box == box &&
                      drawing.size == size && drawing.opacity == opacity && drawing.picture == picture &&
                      drawing.picture_rect == picture_rect;
    if (!same || drawing.at != at) {
      // The old covered area is read before at and ink are overwritten.
      const Rectanglef before = drawing.Covered();
      const bool inked_before = !fresh && drawing.inked;
      if (!same) {
        ReleaseDrawing(render_, drawing);
        drawing.background = cv.background_color();
        std::copy(borders, borders + 4, drawing.borders);
        drawing.box = box;
        drawing.size = size;
        drawing.opacity = opacity;
        drawing.picture = picture;
        drawing.picture_rect = picture_rect;
        ElementDrawing::Piece frame;
        if (cv.background_color().alpha > 0) {
          // Background and borders share one piece, with colours premultiplied by the compounded
          // opacity.
          AddRectangle(frame.mesh, {{0, 0}, size}, ToPremultiplied(cv.background_color(), opacity));
        }
        const float widths[4] = {box.GetEdge(BoxArea::Border, BoxEdge::Top),
                                 box.GetEdge(BoxArea::Border, BoxEdge::Right),
                                 box.GetEdge(BoxArea::Border, BoxEdge::Bottom),
                                 box.GetEdge(BoxArea::Border, BoxEdge::Left)};
        const ColourbPremultiplied colours[4] = {
            ToPremultiplied(borders[0], opacity), ToPremultiplied(borders[1], opacity),
            ToPremultiplied(borders[2], opacity), ToPremultiplied(borders[3], opacity)};
        AddBorders(frame.mesh, {0, 0}, size, widths, colours);
        if (!frame.mesh.empty()) drawing.pieces.push_back(std::move(frame));
        if (picture) {
          ElementDrawing::Piece image;
          image.texture = picture;
          // The picture piece comes after the frame, so it is drawn over the background.
          AddRectangle(image.mesh, picture_rect, ToPremultiplied({255, 255, 255, 255}, opacity), {{0, 0}, {1, 1}});
          if (!image.mesh.empty()) drawing.pieces.push_back(std::move(image));
        }
        // Ink is local, so it is recomputed only after a rebuild, not after a move.
        Ink(drawing);
      }
      drawing.at = at;
      Changed(before, inked_before, drawing);
    }
    drawing.walk = walk_;
    Show(drawing, clip);
  }

  const Clip inner = ChildClip(element, clip);
  for (Element* child : PaintOrder(element)) {
    if (IsText(*child)) {
      // Text checks the clip itself because Paint's own emptiness test is not reached for it.
      if (cv.visibility() != Style::Visibility::Visible) continue;
      if (inner.on && (inner.rect.Width() <= 0 || inner.rect.Height() <= 0)) continue;
      PaintText(*child, element, opacity, inner);
    } else {
      Paint(*child, opacity, inner);
    }
  }
}

void Painter::PaintText(Element& text, const Element& parent, float opacity, const Clip& clip) {
  const std::vector<LayoutEngine::Word>* words = layout_.WordsOf(text);
  // Without words, a face or a visible colour, the text is not stamped, so a stale text drawing is
  // released at the sweep.
  if (!words || words->empty()) return;
  const FaceHandle face = layout_.FaceOf(parent);
  if (!face) return;
  const ColourbPremultiplied colour = ToPremultiplied(parent.GetComputedValues().color(), opacity);
  if (colour.alpha == 0) return;
  const Vector2f at = Rounded(text.GetAbsoluteOffset(BoxArea::Border));

  auto [found, fresh] = drawings_.try_emplace(&text);
  ElementDrawing& drawing = found->second;
  // Words only change in a new layout; comparing them once per layout is
  // enough.
  bool same = !fresh && drawing.face == face && drawing.opacity == opacity &&
              drawing.colour == parent.GetComputedValues().color();
  // The word lists are compared only on the first call under a new layout count; later calls in
  // the same layout trust them unchanged.
  if (same && drawing.words_layout != layout_.layout_count()) same = drawing.words == *words;
  drawing.words_layout = layout_.layout_count();
  if (!same || drawing.at != at) {
    const Rectanglef before = drawing.Covered();
    const bool inked_before = !fresh && drawing.inked;
    if (!same) {
      ReleaseDrawing(render_, drawing);
      drawing.face = face;
      drawing.opacity = opacity;
      drawing.colour = parent.GetComputedValues().color();
      drawing.words = *words;
      page_meshes_.clear();
      for (const LayoutEngine::Word& word : *words) {
        // page_meshes_ is reused scratch space; each word's glyphs go into it at the word's pen
        // position.
        fonts_.GeneratePageMeshes(face, word.text, word.pen, colour, page_meshes_);
      }
      for (FreeTypeFontEngine::PageMesh& page : page_meshes_) {
        ElementDrawing::Piece piece;
        // A page of 0 or more marks a glyph piece; its texture stays 0 so Show looks up the page
        // texture.
        piece.page = page.page;
        piece.mesh = std::move(page.mesh);
        drawing.pieces.push_back(std::move(piece));
      }
      Ink(drawing);
    }
    drawing.at = at;
    Changed(before, inked_before, drawing);
  }
  drawing.walk = walk_;
  Show(drawing, clip);
}

}  // namespace doc
