#include "ui/doc/painter.h"

#include <algorithm>
#include <cmath>

namespace doc {

namespace {

bool IsText(const Element& element) { return element.GetTagName() == "#text"; }

Vector2f Rounded(Vector2f v) { return {std::round(v.x), std::round(v.y)}; }

Rectanglei Intersect(Rectanglei a, Rectanglei b) {
  Rectanglei r{{std::max(a.p0.x, b.p0.x), std::max(a.p0.y, b.p0.y)},
               {std::min(a.p1.x, b.p1.x), std::min(a.p1.y, b.p1.y)}};
  if (r.p1.x < r.p0.x) r.p1.x = r.p0.x;
  if (r.p1.y < r.p0.y) r.p1.y = r.p0.y;
  return r;
}

// The clip that an element's children live under.
Painter::Clip ChildClip(const Element& element, const Painter::Clip& clip);

}  // namespace

const PictureCache::Picture& PictureCache::Get(RenderInterface& render, const String& source) {
  auto found = pictures_.find(source);
  if (found != pictures_.end()) return found->second;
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

std::vector<Element*> PaintOrder(Element& element) {
  std::vector<Element*> flow;
  std::vector<Element*> positioned;
  for (int i = 0; i < element.GetNumChildren(); ++i) {
    Element* child = element.GetChild(i);
    if (!IsText(*child) && child->GetComputedValues().position() != Style::Position::Static) {
      positioned.push_back(child);
    } else {
      flow.push_back(child);
    }
  }
  const auto z = [](const Element* e) {
    const auto& cv = e->GetComputedValues();
    return cv.z_index_auto() ? 0 : cv.z_index();
  };
  std::stable_sort(positioned.begin(), positioned.end(),
                   [&](const Element* a, const Element* b) { return z(a) < z(b); });
  std::vector<Element*> order;
  order.reserve(flow.size() + positioned.size());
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
  return {{static_cast<int>(std::round(origin.x)), static_cast<int>(std::round(origin.y))},
          {static_cast<int>(std::round(far.x)), static_cast<int>(std::round(far.y))}};
}

namespace {
Painter::Clip ChildClip(const Element& element, const Painter::Clip& clip) {
  if (element.GetComputedValues().overflow() == Style::Overflow::Visible) return clip;
  const Rectanglei own = ClipRectangle(element);
  return {true, clip.on ? Intersect(clip.rect, own) : own};
}
}  // namespace

Painter::Painter(RenderInterface& render, FreeTypeFontEngine& fonts, LayoutEngine& layout, PictureCache& pictures)
    : render_(render), fonts_(fonts), layout_(layout), pictures_(pictures) {}

void Painter::Render(Element& root) {
  fonts_.UseRenderInterface(render_);
  applied_.reset();
  Paint(root, 1.0f, Clip{});
  if (applied_ && applied_->on) render_.EnableScissorRegion(false);
  applied_.reset();
}

void Painter::ApplyClip(const Clip& clip) {
  if (applied_ && applied_->on == clip.on && (!clip.on || applied_->rect == clip.rect)) return;
  if (clip.on) {
    if (!applied_ || !applied_->on) render_.EnableScissorRegion(true);
    render_.SetScissorRegion(clip.rect);
  } else if (applied_ && applied_->on) {
    render_.EnableScissorRegion(false);
  }
  applied_ = clip;
}

void Painter::Draw(const Mesh& mesh, Vector2f translation, TextureHandle texture) {
  if (mesh.empty()) return;
  const CompiledGeometryHandle geometry = render_.CompileGeometry(mesh.vertices, mesh.indices);
  if (!geometry) return;
  render_.RenderGeometry(geometry, translation, texture);
  render_.ReleaseGeometry(geometry);
}

void Painter::Paint(Element& element, float opacity, const Clip& clip) {
  const Style::ComputedValues& cv = element.GetComputedValues();
  if (cv.display() == Style::Display::None) return;
  opacity *= std::clamp(cv.opacity(), 0.0f, 1.0f);
  if (opacity <= 0) return;
  // An empty clip shows nothing of this element or what it holds.
  if (clip.on && (clip.rect.Width() <= 0 || clip.rect.Height() <= 0)) return;

  if (cv.visibility() == Style::Visibility::Visible) {
    const Vector2f origin = element.GetAbsoluteOffset(BoxArea::Border);
    const Vector2f at = Rounded(origin);
    const Box& box = element.GetBox();
    const Vector2f size = Rounded(origin + box.GetSize(BoxArea::Border)) - at;
    mesh_.clear();
    if (cv.background_color().alpha > 0) {
      AddRectangle(mesh_, {{0, 0}, size}, ToPremultiplied(cv.background_color(), opacity));
    }
    const float widths[4] = {box.GetEdge(BoxArea::Border, BoxEdge::Top), box.GetEdge(BoxArea::Border, BoxEdge::Right),
                             box.GetEdge(BoxArea::Border, BoxEdge::Bottom),
                             box.GetEdge(BoxArea::Border, BoxEdge::Left)};
    const ColourbPremultiplied colours[4] = {
        ToPremultiplied(cv.border_top_color(), opacity), ToPremultiplied(cv.border_right_color(), opacity),
        ToPremultiplied(cv.border_bottom_color(), opacity), ToPremultiplied(cv.border_left_color(), opacity)};
    AddBorders(mesh_, {0, 0}, size, widths, colours);
    if (!mesh_.empty()) {
      ApplyClip(clip);
      Draw(mesh_, at, 0);
    }
    if (element.GetTagName() == "img") {
      const String* source = element.GetAttributeText("src");
      if (source && !source->empty()) {
        const PictureCache::Picture& picture = pictures_.Get(render_, *source);
        if (picture.texture) {
          const Vector2f content = Rounded(element.GetAbsoluteOffset(BoxArea::Content)) - at;
          mesh_.clear();
          AddRectangle(mesh_, {content, content + Rounded(box.GetSize(BoxArea::Content))},
                       ToPremultiplied({255, 255, 255, 255}, opacity), {{0, 0}, {1, 1}});
          ApplyClip(clip);
          Draw(mesh_, at, picture.texture);
        }
      }
    }
  }

  const Clip inner = ChildClip(element, clip);
  for (Element* child : PaintOrder(element)) {
    if (IsText(*child)) {
      if (cv.visibility() != Style::Visibility::Visible) continue;
      if (inner.on && (inner.rect.Width() <= 0 || inner.rect.Height() <= 0)) continue;
      ApplyClip(inner);
      PaintText(*child, element, opacity);
    } else {
      Paint(*child, opacity, inner);
    }
  }
}

void Painter::PaintText(Element& text, const Element& parent, float opacity) {
  const std::vector<LayoutEngine::Word>* words = layout_.WordsOf(text);
  if (!words || words->empty()) return;
  const FaceHandle face = layout_.FaceOf(parent);
  if (!face) return;
  const ColourbPremultiplied colour = ToPremultiplied(parent.GetComputedValues().color(), opacity);
  if (colour.alpha == 0) return;
  for (TexturedMesh& mesh : text_meshes_) {
    mesh.vertices.clear();
    mesh.indices.clear();
  }
  text_meshes_.clear();
  for (const LayoutEngine::Word& word : *words) {
    fonts_.GenerateString(render_, face, word.text, word.pen, colour, {}, text_meshes_);
  }
  const Vector2f at = Rounded(text.GetAbsoluteOffset(BoxArea::Border));
  for (TexturedMesh& textured : text_meshes_) {
    Mesh mesh;
    mesh.vertices.swap(textured.vertices);
    mesh.indices.swap(textured.indices);
    Draw(mesh, at, textured.texture);
  }
}

Element* Painter::ElementAt(Element& root, Vector2f point) { return Hit(root, point, Clip{}); }

Element* Painter::Hit(Element& element, Vector2f point, const Clip& clip) {
  const Style::ComputedValues& cv = element.GetComputedValues();
  if (IsText(element) || cv.display() == Style::Display::None) return nullptr;
  if (clip.on && !(point.x >= clip.rect.p0.x && point.x < clip.rect.p1.x && point.y >= clip.rect.p0.y &&
                   point.y < clip.rect.p1.y)) {
    return nullptr;
  }
  const Clip inner = ChildClip(element, clip);
  const std::vector<Element*> order = PaintOrder(element);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (Element* hit = Hit(**it, point, inner)) return hit;
  }
  if (cv.visibility() != Style::Visibility::Visible) return nullptr;
  const Vector2f origin = element.GetAbsoluteOffset(BoxArea::Border);
  const Vector2f size = element.GetBox().GetSize(BoxArea::Border);
  if (point.x >= origin.x && point.x < origin.x + size.x && point.y >= origin.y && point.y < origin.y + size.y) {
    return &element;
  }
  return nullptr;
}

}  // namespace doc
