/*
 * Lays out a document's element tree into boxes. Block-level children stack downward. Runs of
 * inline-level children and text are flattened into items, broken into lines by break_lines, and
 * their words are rasterised. Absolutely positioned elements wait on the nearest positioned
 * ancestor and are placed once its size is known. LayoutDocument makes one engine per document on
 * first use and measures pictures through the render interface's picture cache. Each Layout clears
 * the words, picture sizes and positioned stack of the previous pass, so WordsOf and
 * PictureSizesChanged describe the latest pass only. Every position is an offset from
 * offset_parent_.
 */
#include "ui/doc/layout_engine.h"

#include <algorithm>
#include <cmath>

#include "ui/doc/context.h"
#include "ui/doc/private/engine_state.h"

namespace doc {

namespace {

using Style::Display;
using Style::Position;
using LPA = Style::LengthPercentageAuto;

bool IsText(const Element& element) { return element.GetTagName() == "#text"; }

bool IsAuto(const LPA& value) { return value.type == LPA::Type::Auto; }

// A length that can be resolved now: pixels, or a percentage of a known base.
bool IsDefinite(const LPA& value, float base) {
  // A base below 0 marks a size not known yet, so height: 50% inside an auto-height parent (passed
  // as -1) is not definite.
  return value.type == LPA::Type::Length || (value.type == LPA::Type::Percentage && base >= 0);
}

// A relative offset; a percentage of a height not known yet counts as 0.
float Offset(const LPA& value, float base) { return IsDefinite(value, base) ? value.Resolve(base, 0) : 0; }

// Moves a relatively positioned box by its offsets.
void ShiftRelative(Element& element, Vector2f& offset, float width, float height) {
  const Style::ComputedValues& cv = element.GetComputedValues();
  if (cv.position() != Position::Relative) return;
  // When both sides are set, left wins over right and, below, top over bottom.
  if (!IsAuto(cv.left()))
    offset.x += Offset(cv.left(), width);
  else if (!IsAuto(cv.right()))
    offset.x -= Offset(cv.right(), width);
  if (!IsAuto(cv.top()))
    offset.y += Offset(cv.top(), height);
  else if (!IsAuto(cv.bottom()))
    offset.y -= Offset(cv.bottom(), height);
}

// A negative most means no maximum, and least wins over most: Clamp(300, 100, 50) gives 100, while
// Clamp(300, 0, -1) gives 300.
float Clamp(float value, float least, float most) { return std::max(least, most >= 0 ? std::min(value, most) : value); }

struct Edges {
  float top = 0, right = 0, bottom = 0, left = 0;
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
};

// All four sides resolve percentages against the containing width, which is what the callers pass
// as base.
Edges Margins(const Style::ComputedValues& cv, float base) {
  return {cv.margin_top().Resolve(base, 0), cv.margin_right().Resolve(base, 0), cv.margin_bottom().Resolve(base, 0),
          cv.margin_left().Resolve(base, 0)};
}
Edges Paddings(const Style::ComputedValues& cv, float base) {
  return {cv.padding_top().Resolve(base), cv.padding_right().Resolve(base), cv.padding_bottom().Resolve(base),
          cv.padding_left().Resolve(base)};
}
Edges Borders(const Style::ComputedValues& cv) {
  return {cv.border_top_width(), cv.border_right_width(), cv.border_bottom_width(), cv.border_left_width()};
}

void SetEdges(Box& box, BoxArea area, const Edges& e) {
  box.SetEdge(area, BoxEdge::Top, e.top);
  box.SetEdge(area, BoxEdge::Right, e.right);
  box.SetEdge(area, BoxEdge::Bottom, e.bottom);
  box.SetEdge(area, BoxEdge::Left, e.left);
}

bool IsPicture(const Element& element) { return element.GetTagName() == "img"; }

// Block-level in the flow of its parent.
bool IsBlockLevel(const Element& element) {
  return !IsText(element) && element.GetComputedValues().display() == Display::Block;
}

}  // namespace

LayoutEngine::LayoutEngine(FontEngine& fonts, PictureSize picture_size)
    : fonts_(fonts), picture_size_(std::move(picture_size)) {}

void LayoutEngine::LayoutDocument(ElementDocument& document) {
  document.layout_dirty_ = false;
  Context* context = document.GetContext();
  EngineState& state = GetEngineState();
  // The dirty flag is already cleared here, so a document without a context or font engine stays
  // unlaid until it is invalidated again.
  if (!context || !state.font_engine) return;
  if (!document.layout_) {
    RenderInterface* render = context->GetRenderInterface();
    // Pictures without a render interface or a src measure as zero. Others are measured through
    // the picture cache kept for that render interface.
    PictureSize picture_size = [render](const Element& picture) -> Vector2f {
      const String* source = picture.GetAttributeText("src");
      if (!render || !source || source->empty()) return {};
      const Vector2i size = GetEngineState().pictures[render].Get(*render, *source).size;
      return {static_cast<float>(size.x), static_cast<float>(size.y)};
    };
    document.layout_ = std::make_unique<LayoutEngine>(state.font_engine->fonts(), std::move(picture_size));
  }
  const Vector2i dimensions = context->GetDimensions();
  document.layout_->Layout(document, {static_cast<float>(dimensions.x), static_cast<float>(dimensions.y)});
}

LayoutEngine* LayoutEngine::Of(const ElementDocument& document) { return document.layout_.get(); }

void LayoutEngine::Invalidate(ElementDocument& document) { document.layout_dirty_ = true; }

const std::vector<LayoutEngine::Word>* LayoutEngine::WordsOf(const Element& text) const {
  auto found = words_.find(&text);
  return found == words_.end() ? nullptr : &found->second;
}

FaceHandle LayoutEngine::FaceOf(const Element& element) {
  const Style::ComputedValues& cv = element.GetComputedValues();
  const int size = static_cast<int>(std::lround(cv.font_size()));
  // A family list names faces to try in turn.
  std::string_view families = cv.font_family();
  while (!families.empty()) {
    const std::size_t comma = families.find(',');
    std::string_view name = families.substr(0, comma);
    families = comma == std::string_view::npos ? std::string_view{} : families.substr(comma + 1);
    while (!name.empty() && (name.front() == ' ' || name.front() == '"' || name.front() == '\'')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '"' || name.back() == '\'')) name.remove_suffix(1);
    // Empty names, as between two adjacent commas, are skipped.
    if (name.empty()) continue;
    if (FaceHandle face = fonts_.face(name, FontFaceStyle::Normal, 400, size)) return face;
  }
  return 0;
}

float LayoutEngine::LineHeightOf(const Element& element) {
  const Style::ComputedValues& cv = element.GetComputedValues();
  // A normal line height takes the face's line spacing rounded to whole pixels, and falls back to
  // the computed value when no face is found.
  if (!cv.line_height_normal()) return cv.line_height();
  const FaceHandle face = FaceOf(element);
  return face ? std::round(fonts_.metrics(face).line_spacing) : cv.line_height();
}

bool LayoutEngine::PictureSizesChanged(Element& root) {
  if (!picture_size_) return false;
  std::vector<Element*> stack{&root};
  while (!stack.empty()) {
    Element* element = stack.back();
    stack.pop_back();
    if (IsPicture(*element)) {
      auto laid_out = picture_sizes_.find(element);
      // Only pictures measured in the last pass are compared; one that was hidden then, or not
      // reached, cannot report a change.
      if (laid_out != picture_sizes_.end() && !(picture_size_(*element) == laid_out->second)) return true;
    }
    for (const auto& child : element->children_) stack.push_back(child.get());
  }
  return false;
}

void LayoutEngine::Layout(Element& root, Vector2f viewport) {
  // KeptDrawing compares this count with the one it last drew with, so each call makes it drop its
  // kept picture.
  ++layout_count_;
  words_.clear();
  picture_sizes_.clear();
  positioned_.clear();
  root.offset_parent_ = nullptr;
  if (root.GetComputedValues().display() == Display::None) {
    Hide(root);
    return;
  }
  LayoutBox(root, viewport.x, viewport, false);
  // The root has no parent to place it, so its own margins become its offset.
  const Edges margin = Margins(root.GetComputedValues(), viewport.x);
  root.relative_offset_ = {margin.left, margin.top};
}

void LayoutEngine::Hide(Element& element) {
  element.box_ = Box();
  element.scroll_size_ = {};
}

void LayoutEngine::LayoutBox(Element& element, float available_width, Vector2f containing, bool shrink,
                             float forced_height) {
  const Style::ComputedValues& cv = element.GetComputedValues();
  Edges margin = Margins(cv, containing.x);
  const Edges padding = Paddings(cv, containing.x);
  const Edges border = Borders(cv);
  const float frame = padding.horizontal() + border.horizontal();

  const float least_width = cv.min_width().Resolve(containing.x);
  // A most_width of -1 means no limit; a percentage against an unknown base is ignored.
  const float most_width = IsDefinite(cv.max_width(), containing.x) ? cv.max_width().Resolve(containing.x, -1) : -1;
  Vector2f natural;
  if (IsPicture(element) && picture_size_) {
    natural = picture_size_(element);
    picture_sizes_[&element] = natural;
  }
  float width = 0;
  // The width comes from the first that applies: a definite width, the picture's natural width,
  // shrink-to-fit (the preferred width capped by the room left), or the whole room. For example,
  // with 400 available, 10 px margins, 5 px padding and a 1 px border on each side, the last case
  // gives 400 - 20 - 12 = 368.
  if (IsDefinite(cv.width(), containing.x)) {
    width = cv.width().Resolve(containing.x, 0);
  } else if (IsPicture(element)) {
    width = natural.x;
    // A picture given only a height keeps its shape.
    if (natural.y > 0 && IsDefinite(cv.height(), containing.y)) {
      // A 200 by 100 picture given height 50 gets width 200 × 50 / 100 = 100.
      width = natural.x * cv.height().Resolve(containing.y, 0) / natural.y;
    }
  } else if (shrink) {
    width = std::min(PreferredWidth(element), std::max(0.0f, available_width - margin.horizontal() - frame));
  } else {
    width = std::max(0.0f, available_width - margin.horizontal() - frame);
  }
  width = Clamp(width, least_width, most_width);
  // Auto side margins centre a block of set width.
  if (!shrink && IsBlockLevel(element) && IsAuto(cv.margin_left()) && IsAuto(cv.margin_right())) {
    // Auto margins resolved to 0 above, so the room is what width and frame leave. With 500
    // available, width 300 and no frame, each margin becomes 100.
    const float room = available_width - width - frame;
    if (room > 0) margin.left = margin.right = std::floor(room / 2);
  }

  float definite_height = -1;
  if (forced_height >= 0) {
    // A forced height is a border-box height from Flush, so padding and border are taken off to
    // get the content height.
    definite_height = std::max(0.0f, forced_height - padding.vertical() - border.vertical());
  } else if (IsDefinite(cv.height(), containing.y)) {
    definite_height = cv.height().Resolve(containing.y, 0);
  } else if (IsPicture(element) && picture_size_) {
    // A picture given only a width keeps its shape.
    definite_height = natural.x > 0 ? natural.y * width / natural.x : natural.y;
  }
  // With an unknown containing height (-1), min-height percentages resolve against 0.
  const float least_height = cv.min_height().Resolve(containing.y >= 0 ? containing.y : 0);
  const float most_height = IsDefinite(cv.max_height(), containing.y) ? cv.max_height().Resolve(containing.y, -1) : -1;
  if (definite_height >= 0) definite_height = Clamp(definite_height, least_height, most_height);

  Box box;
  SetEdges(box, BoxArea::Margin, margin);
  SetEdges(box, BoxArea::Border, border);
  SetEdges(box, BoxArea::Padding, padding);
  box.SetContent({width, definite_height >= 0 ? definite_height : 0});
  element.box_ = box;

  // The root counts as positioned, so every absolute element finds a list on the stack. The list
  // is a local whose address sits on positioned_ only while the children are laid out.
  const bool positioned = cv.position() != Position::Static || element.GetParentNode() == nullptr;
  std::vector<Pending> pending;
  if (positioned) positioned_.push_back(&pending);

  Vector2f extent;
  float content_height = 0;
  if (!IsPicture(element)) content_height = LayoutChildren(element, width, definite_height, extent);
  const float height = definite_height >= 0 ? definite_height : Clamp(content_height, least_height, most_height);
  element.box_.SetContent({width, height});

  if (positioned) {
    // Popping before Flush means boxes laid out by Flush push their own lists instead of adding to
    // this one while it is being read.
    positioned_.pop_back();
    Flush(element, pending);
    // Absolute children anchored to this element widen its scroll extent. Those left at their
    // static position are counted only when their DOM parent is this element.
    for (const Pending& p : pending) {
      const Element& child = *p.element;
      if (child.offset_parent_ != &element) continue;
      const Vector2f far = child.relative_offset_ + child.box_.GetSize(BoxArea::Border);
      extent.x = std::max(extent.x, far.x);
      extent.y = std::max(extent.y, far.y);
    }
  }
  // What scrolls: the content and the padding after it.
  element.scroll_size_ = {std::max(width, extent.x) + padding.horizontal(),
                          std::max(height, extent.y) + padding.vertical()};
  // Content that shrank cannot leave the element scrolled past its end. A scroll height of 800
  // with a client height of 500 allows an offset of at most 300.
  const float most_scroll = std::max(0.0f, element.scroll_size_.y - element.GetClientHeight());
  element.scroll_offset_.y = std::clamp(element.scroll_offset_.y, 0.0f, most_scroll);
  const float most_scroll_x = std::max(0.0f, element.scroll_size_.x - element.GetClientWidth());
  element.scroll_offset_.x = std::clamp(element.scroll_offset_.x, 0.0f, most_scroll_x);
}

float LayoutEngine::LayoutChildren(Element& element, float width, float definite_height, Vector2f& extent) {
  std::vector<Element*> run;  // inline-level children waiting for their lines
  float y = 0;
  const auto flush_run = [&]() {
    if (run.empty()) return;
    // An inline run is laid out as lines starting at the current y, and its height pushes the
    // blocks that follow it down.
    y += LayoutInline(element, run, y, width, definite_height, extent);
    run.clear();
  };
  for (const auto& owned : element.children_) {
    Element& child = *owned;
    if (!IsText(child)) {
      const Style::ComputedValues& cv = child.GetComputedValues();
      if (cv.display() == Display::None) {
        Hide(child);
        continue;
      }
      if (cv.position() == Position::Absolute) {
        // Placed once its containing block has its size; until then
        // it remembers where it would have stood.
        if (!positioned_.empty()) positioned_.back()->push_back({&child, {0, y}});
        continue;
      }
    }
    // Text, inline and inline-block children all gather into the current run; display none and
    // absolute ones never reach this point.
    if (!IsBlockLevel(child)) {
      run.push_back(&child);
      continue;
    }
    flush_run();
    LayoutBox(child, width, {width, definite_height}, false);
    const Box& box = child.box_;
    const float margin_left = box.GetEdge(BoxArea::Margin, BoxEdge::Left);
    const float margin_top = box.GetEdge(BoxArea::Margin, BoxEdge::Top);
    child.offset_parent_ = &element;
    // Margins do not collapse: each block adds its full margin-box height to y.
    child.relative_offset_ = {margin_left, y + margin_top};
    const Vector2f size = box.GetSize(BoxArea::Margin);
    extent.x = std::max(extent.x, size.x);
    y += size.y;
    extent.y = std::max(extent.y, y);
    // Relative offsets move the box but not what follows it.
    ShiftRelative(child, child.relative_offset_, width, definite_height);
  }
  flush_run();
  return y;
}

// Text items take face, line height and nowrap from the element that holds them, which is the span
// for text inside a span. When measuring, nothing is laid out or hidden, and a box's width is its
// preferred width with percentages resolved against 0.
void LayoutEngine::Gather(Element& parent, const std::vector<Element*>& children, Inline& out, float width,
                          float definite_height, bool measuring) {
  const Style::ComputedValues& style = parent.GetComputedValues();
  for (Element* child : children) {
    if (IsText(*child)) {
      const auto& text = static_cast<const ElementText&>(*child).GetText();
      InlineItem item;
      item.text = text;
      item.face = FaceOf(parent);
      item.line_height = LineHeightOf(parent);
      item.nowrap = style.white_space() == Style::WhiteSpace::Nowrap;
      // source indexes owners, so each line fragment can find the element it came from.
      item.source = static_cast<int>(out.owners.size());
      out.owners.push_back(child);
      out.items.push_back(item);
      continue;
    }
    const Style::ComputedValues& cv = child->GetComputedValues();
    if (cv.display() == Display::None) {
      if (!measuring) Hide(*child);
      continue;
    }
    if (cv.position() == Position::Absolute) {
      if (!measuring && !positioned_.empty()) positioned_.back()->push_back({child, {0, 0}});
      continue;
    }
    // An inline span is no item itself: its children are gathered in its place with its own style,
    // and the span is only recorded for placement.
    if (cv.display() == Display::Inline && !IsPicture(*child)) {
      if (!measuring) out.spans.push_back(child);
      std::vector<Element*> grandchildren;
      for (const auto& owned : child->children_) grandchildren.push_back(owned.get());
      Gather(*child, grandchildren, out, width, definite_height, measuring);
      continue;
    }
    // An atomic box: inline-block, picture, or a block inside an inline.
    InlineItem item;
    item.is_box = true;
    if (measuring) {
      const Edges frame = Margins(cv, 0);
      const Edges padding = Paddings(cv, 0);
      const Edges border = Borders(cv);
      item.box_width = PreferredWidth(*child) + frame.horizontal() + padding.horizontal() + border.horizontal();
    } else {
      // Inline-blocks and pictures shrink to fit; a block inside an inline is laid out at the full
      // width.
      LayoutBox(*child, width, {width, definite_height}, cv.display() != Display::Block);
      const Vector2f size = child->box_.GetSize(BoxArea::Margin);
      item.box_width = size.x;
      item.box_height = size.y;
    }
    item.source = static_cast<int>(out.owners.size());
    out.owners.push_back(child);
    out.items.push_back(item);
  }
}

float LayoutEngine::LayoutInline(Element& container, const std::vector<Element*>& children, float top, float width,
                                 float definite_height, Vector2f& extent) {
  Inline content;
  Gather(container, children, content, width, definite_height, false);
  const Style::ComputedValues& cv = container.GetComputedValues();
  LineAlign align = LineAlign::Left;
  if (cv.text_align() == Style::TextAlign::Right) align = LineAlign::Right;
  if (cv.text_align() == Style::TextAlign::Center) align = LineAlign::Center;
  // The container's face and line height form the strut that gives each line its least height.
  const std::vector<LineBox> lines =
      break_lines(fonts_, content.items, width, align, Strut{FaceOf(container), LineHeightOf(container)});

  for (Element* owner : content.owners) {
    owner->offset_parent_ = &container;
    if (IsText(*owner)) {
      owner->relative_offset_ = {0, top};
      owner->box_ = Box();
      // Operator [] makes an empty entry, so WordsOf gives a text without words an empty list
      // rather than null.
      words_[owner];  // a text element with no words still has an entry
    }
  }
  for (Element* span : content.spans) {
    span->offset_parent_ = &container;
    span->relative_offset_ = {0, top};
    // Spans get an empty box at the top of the run and no geometry of their own.
    span->box_ = Box();
  }
  float height = 0;
  for (const LineBox& line : lines) {
    for (const LineFragment& fragment : line.fragments) {
      Element& owner = *content.owners[fragment.source];
      extent.x = std::max(extent.x, fragment.x + fragment.width);
      if (fragment.is_box) {
        const Box& box = owner.box_;
        owner.relative_offset_ = {fragment.x + box.GetEdge(BoxArea::Margin, BoxEdge::Left),
                                  top + fragment.y + box.GetEdge(BoxArea::Margin, BoxEdge::Top)};
        ShiftRelative(owner, owner.relative_offset_, width, definite_height);
      } else if (fragment.text != " ") {
        // Glyphs are rasterised into the atlas during layout, ahead of any drawing.
        fonts_.rasterise(content.items[fragment.source].face, fragment.text);
        words_[&owner].push_back({fragment.text, {fragment.x, std::round(fragment.baseline)}, fragment.width});
      }
    }
    // Lines come in order, so the run's height is the bottom of the last line.
    height = line.y + line.height;
  }
  // The text elements span the lines they sit in.
  for (Element* owner : content.owners) {
    // Every text element of the run spans the full width and all its lines, not just its own
    // words.
    if (IsText(*owner)) owner->box_.SetContent({width, height});
  }
  extent.y = std::max(extent.y, top + height);
  return height;
}

void LayoutEngine::Flush(Element& block, std::vector<Pending>& pending) {
  const Box& cb = block.box_;
  const Vector2f padding_size = cb.GetSize(BoxArea::Padding);
  const Vector2f padding_origin = cb.GetPosition(BoxArea::Padding) - cb.GetPosition(BoxArea::Content);
  for (const Pending& p : pending) {
    Element& child = *p.element;
    const Style::ComputedValues& cv = child.GetComputedValues();
    // With both left and right set, the room narrows and an auto width stretches to fill it. In a
    // 400 px padding box with left 10 and right 30, the child is laid out 360 wide without
    // shrinking.
    const bool both_x = !IsAuto(cv.left()) && !IsAuto(cv.right());
    const bool both_y = !IsAuto(cv.top()) && !IsAuto(cv.bottom());
    const float left = cv.left().Resolve(padding_size.x, 0);
    const float right = cv.right().Resolve(padding_size.x, 0);
    const float top = cv.top().Resolve(padding_size.y, 0);
    const float bottom = cv.bottom().Resolve(padding_size.y, 0);
    const float available = both_x ? padding_size.x - left - right : padding_size.x;
    const bool stretch = both_x && IsAuto(cv.width());
    float forced_height = -1;
    if (both_y && IsAuto(cv.height())) {
      // With both top and bottom set and an auto height, the border-box height is forced. A
      // padding box 300 high with top 20, bottom 30 and no margins gives 250.
      forced_height = std::max(0.0f, padding_size.y - top - bottom - Margins(cv, padding_size.x).vertical());
    }
    LayoutBox(child, available, padding_size, !stretch, forced_height);

    const Box& box = child.box_;
    const Vector2f border_size = box.GetSize(BoxArea::Border);
    const float margin_left = box.GetEdge(BoxArea::Margin, BoxEdge::Left);
    const float margin_right = box.GetEdge(BoxArea::Margin, BoxEdge::Right);
    const float margin_top = box.GetEdge(BoxArea::Margin, BoxEdge::Top);
    const float margin_bottom = box.GetEdge(BoxArea::Margin, BoxEdge::Bottom);
    // With all four offsets auto, the element keeps its static position in its DOM parent's flow
    // rather than moving to this block.
    if (IsAuto(cv.left()) && IsAuto(cv.right()) && IsAuto(cv.top()) && IsAuto(cv.bottom())) {
      // Where it would have stood in its parent's flow.
      child.offset_parent_ = child.GetParentNode();
      child.relative_offset_ = p.static_position + Vector2f{margin_left, margin_top};
      continue;
    }
    Vector2f at;
    if (!IsAuto(cv.left()))
      at.x = left + margin_left;
    else if (!IsAuto(cv.right()))
      at.x = padding_size.x - right - margin_right - border_size.x;
    if (!IsAuto(cv.top()))
      at.y = top + margin_top;
    else if (!IsAuto(cv.bottom()))
      at.y = padding_size.y - bottom - margin_bottom - border_size.y;
    child.offset_parent_ = &block;
    // Offsets were measured from the padding box; adding padding_origin measures them from the
    // content box, as flow offsets are. With 8 px left padding, left: 0 lands at x -8.
    child.relative_offset_ = at + padding_origin;
  }
}

float LayoutEngine::PreferredWidth(Element& element) {
  const Style::ComputedValues& cv = element.GetComputedValues();
  // Only a pixel width is taken as is; any other width is measured from the content.
  if (cv.width().type == LPA::Type::Length) return cv.width().value;
  if (IsPicture(element)) return picture_size_ ? picture_size_(element).x : 0;
  float widest = 0;
  std::vector<Element*> run;
  const auto measure_run = [&]() {
    if (run.empty()) return;
    Inline content;
    Gather(element, run, content, -1, -1, true);
    // With no width limit (-1), each line's width measures the run as the line breaker leaves it,
    // and the widest one counts.
    for (const LineBox& line : break_lines(fonts_, content.items, -1, LineAlign::Left, {})) {
      widest = std::max(widest, line.width);
    }
    run.clear();
  };
  for (const auto& owned : element.children_) {
    Element& child = *owned;
    if (!IsText(child)) {
      const Style::ComputedValues& ccv = child.GetComputedValues();
      if (ccv.display() == Display::None || ccv.position() == Position::Absolute) continue;
    }
    if (!IsBlockLevel(child)) {
      run.push_back(&child);
      continue;
    }
    measure_run();
    const Style::ComputedValues& ccv = child.GetComputedValues();
    // Percentage margins and paddings count as 0 while measuring.
    const float frame = Margins(ccv, 0).horizontal() + Paddings(ccv, 0).horizontal() + Borders(ccv).horizontal();
    widest = std::max(widest, PreferredWidth(child) + frame);
  }
  measure_run();
  // Only pixel limits apply; a percentage max-width or min-width is ignored here.
  const float most = cv.max_width().type == LPA::Type::Length ? cv.max_width().value : -1;
  const float least = cv.min_width().type == Style::LengthPercentage::Type::Length ? cv.min_width().value : 0;
  return Clamp(widest, least, most);
}

}  // namespace doc
