/*
 * Turns style sheet rules and inline properties into each element's computed values, and restyles
 * a document incrementally. CollectProperties keeps the winning declaration per property by
 * specificity, then source order. Compute turns declarations plus the parent's inherited values
 * into pixel-resolved values, font size first. Apply walks the element tree depth first with an
 * explicit stack, rematching and recomputing only where dirty flags or changed inherited values
 * call for it. It consumes the document's and elements' dirty flags and sets layout_dirty_ or
 * repaint_dirty_ by what changed.
 */
#include "ui/doc/style_cascade.h"

#include <algorithm>

#include "ui/doc/element_document.h"

namespace doc {
namespace {

using Style::LengthPercentage;
using Style::LengthPercentageAuto;

// Only dp is scaled: 10dp at ratio 1.5 gives 15 pixels, while px, unitless numbers and any other
// unit keep their number.
float Pixels(const Property& p, float dp_ratio) { return p.unit == Property::Unit::Dp ? p.number * dp_ratio : p.number; }

// Keyword, auto and any other unit give the default, which is Auto; unitless numbers count as
// pixels.
LengthPercentageAuto ToLengthAuto(const Property& p, float dp_ratio) {
  switch (p.unit) {
    case Property::Unit::Px:
    case Property::Unit::Dp:
    case Property::Unit::Number: return {LengthPercentageAuto::Type::Length, Pixels(p, dp_ratio)};
    case Property::Unit::Percent: return {LengthPercentageAuto::Type::Percentage, p.number};
    default: return {};
  }
}

// Having no Auto, this reads every unit but percent, keywords included, as a pixel length.
LengthPercentage ToLength(const Property& p, float dp_ratio) {
  if (p.unit == Property::Unit::Percent) return {LengthPercentage::Type::Percentage, p.number};
  return {LengthPercentage::Type::Length, Pixels(p, dp_ratio)};
}

// Elements that are blocks without any style sheet saying so.
bool IsBlockTag(const String& tag) { return tag == "body" || tag == "div" || tag == "p"; }

}  // namespace

// Rules are collected in sheet order and sorted ascending, so later writes overwrite earlier ones
// and each property ends with the highest specificity, ties going to the later rule.
PropertyDictionary StyleCascade::CollectProperties(const StyleSheet& sheet, const Element& element,
                                                   bool with_inline) {
  std::vector<const StyleRule*> matched;
  for (const StyleRule& rule : sheet.rules)
    if (rule.selector.Matches(element)) matched.push_back(&rule);
  // Selectors of one comma rule share an order and carry the same properties, so their relative
  // place never changes the result.
  std::stable_sort(matched.begin(), matched.end(), [](const StyleRule* a, const StyleRule* b) {
    return a->specificity != b->specificity ? a->specificity < b->specificity : a->order < b->order;
  });
  PropertyDictionary result;
  for (const StyleRule* rule : matched)
    for (const auto& [id, property] : rule->properties) result[id] = property;
  // Inline properties are written last and so beat every sheet rule, whatever its specificity.
  if (with_inline)
    for (const auto& [id, property] : element.GetLocalProperties()) result[id] = property;
  return result;
}

// Non-inherited fields always start from the Data defaults; with no parent the inherited ones do
// too.
Style::ComputedValues StyleCascade::Compute(const PropertyDictionary& properties, const Style::ComputedValues* parent,
                                            float dp_ratio) {
  Style::ComputedValues values;
  auto& v = values.data;
  // Exactly these ten fields inherit; SameInherited compares the same ten to decide whether
  // children must be recomputed, so the two lists must stay in step.
  if (parent) {
    const auto& p = parent->data;
    v.color = p.color;
    v.visibility = p.visibility;
    v.font_family = p.font_family;
    v.font_size = p.font_size;
    v.line_height_is_number = p.line_height_is_number;
    v.line_height_number = p.line_height_number;
    v.line_height = p.line_height;
    v.line_height_normal = p.line_height_normal;
    v.text_align = p.text_align;
    v.white_space = p.white_space;
  }

  // The font size comes first: percentages of it and line heights need it.
  if (auto it = properties.find(PropertyId::FontSize); it != properties.end()) {
    const Property& p = it->second;
    // A percent is of the parent's size, or of the 12px default at the root: 150% under a 16px
    // parent gives 24.
    float inherited = parent ? parent->data.font_size : v.font_size;
    v.font_size = p.unit == Property::Unit::Percent ? inherited * p.number / 100.0f : Pixels(p, dp_ratio);
  }

  for (const auto& [id, p] : properties) {
    // Keywords are cast straight to the style enums, so the parser's keyword numbers must follow
    // each enum's declaration order.
    auto keyword = [&p]() { return p.keyword; };
    switch (id) {
      case PropertyId::Display: v.display = static_cast<Style::Display>(keyword()); break;
      case PropertyId::Position: v.position = static_cast<Style::Position>(keyword()); break;
      case PropertyId::Top: v.top = ToLengthAuto(p, dp_ratio); break;
      case PropertyId::Right: v.right = ToLengthAuto(p, dp_ratio); break;
      case PropertyId::Bottom: v.bottom = ToLengthAuto(p, dp_ratio); break;
      case PropertyId::Left: v.left = ToLengthAuto(p, dp_ratio); break;
      case PropertyId::Width: v.width = ToLengthAuto(p, dp_ratio); break;
      case PropertyId::Height: v.height = ToLengthAuto(p, dp_ratio); break;
      case PropertyId::MinWidth: v.min_width = ToLength(p, dp_ratio); break;
      case PropertyId::MinHeight: v.min_height = ToLength(p, dp_ratio); break;
      case PropertyId::MaxWidth: v.max_width = ToLengthAuto(p, dp_ratio); break;
      case PropertyId::MaxHeight: v.max_height = ToLengthAuto(p, dp_ratio); break;
      case PropertyId::MarginTop: v.margin_top = ToLengthAuto(p, dp_ratio); break;
      case PropertyId::MarginRight: v.margin_right = ToLengthAuto(p, dp_ratio); break;
      case PropertyId::MarginBottom: v.margin_bottom = ToLengthAuto(p, dp_ratio); break;
      case PropertyId::MarginLeft: v.margin_left = ToLengthAuto(p, dp_ratio); break;
      case PropertyId::PaddingTop: v.padding_top = ToLength(p, dp_ratio); break;
      case PropertyId::PaddingRight: v.padding_right = ToLength(p, dp_ratio); break;
      case PropertyId::PaddingBottom: v.padding_bottom = ToLength(p, dp_ratio); break;
      case PropertyId::PaddingLeft: v.padding_left = ToLength(p, dp_ratio); break;
      case PropertyId::BorderTopWidth: v.border_top_width = Pixels(p, dp_ratio); break;
      case PropertyId::BorderRightWidth: v.border_right_width = Pixels(p, dp_ratio); break;
      case PropertyId::BorderBottomWidth: v.border_bottom_width = Pixels(p, dp_ratio); break;
      case PropertyId::BorderLeftWidth: v.border_left_width = Pixels(p, dp_ratio); break;
      case PropertyId::BorderTopColor: v.border_top_color = p.colour; break;
      case PropertyId::BorderRightColor: v.border_right_color = p.colour; break;
      case PropertyId::BorderBottomColor: v.border_bottom_color = p.colour; break;
      case PropertyId::BorderLeftColor: v.border_left_color = p.colour; break;
      case PropertyId::BackgroundColor: v.background_color = p.colour; break;
      case PropertyId::Color: v.color = p.colour; break;
      // Opacity is clamped, so 1.5 becomes 1 and -0.2 becomes 0.
      case PropertyId::Opacity: v.opacity = std::clamp(p.number, 0.0f, 1.0f); break;
      case PropertyId::Visibility: v.visibility = static_cast<Style::Visibility>(keyword()); break;
      // Auto stores 0 beside the flag; other numbers are truncated toward zero, so 2.7 gives 2.
      case PropertyId::ZIndex:
        v.z_index_auto = p.unit == Property::Unit::Auto;
        v.z_index = v.z_index_auto ? 0 : static_cast<int>(p.number);
        break;
      case PropertyId::FontFamily: v.font_family = p.text; break;
      case PropertyId::FontSize: break;  // done above
      // Unit Auto means normal: back to the 1.2 multiple with line_height_normal set. A plain
      // number stays a multiple for children to inherit, and percent or lengths become fixed
      // pixels, percent using this element's already computed font size.
      case PropertyId::LineHeight:
        v.line_height_normal = p.unit == Property::Unit::Auto;
        if (p.unit == Property::Unit::Auto || p.unit == Property::Unit::Number) {
          v.line_height_is_number = true;
          v.line_height_number = p.unit == Property::Unit::Auto ? 1.2f : p.number;
        } else {
          v.line_height_is_number = false;
          v.line_height = p.unit == Property::Unit::Percent ? v.font_size * p.number / 100.0f : Pixels(p, dp_ratio);
        }
        break;
      case PropertyId::TextAlign: v.text_align = static_cast<Style::TextAlign>(keyword()); break;
      case PropertyId::WhiteSpace: v.white_space = static_cast<Style::WhiteSpace>(keyword()); break;
      case PropertyId::Overflow: v.overflow = static_cast<Style::Overflow>(keyword()); break;
    }
  }
  // Multiples are resolved last against the final font size: an inherited 1.2 under font-size 20
  // gives 24 pixels, not the parent's pixel value.
  if (v.line_height_is_number) v.line_height = v.line_height_number * v.font_size;
  return values;
}

namespace {

// The tag's own defaults and the style sheets' winners for one element.
PropertyDictionary SheetProperties(const StyleSheet& sheet, const Element& element, bool is_document) {
  PropertyDictionary properties;
  const String& tag = element.GetTagName();
  // Built-in display defaults: body, div, p and the document itself are blocks, and img is
  // inline-block; any sheet rule setting display overwrites them below.
  if (IsBlockTag(tag) || is_document) {
    Property block;
    block.unit = Property::Unit::Keyword;
    block.keyword = static_cast<int>(Style::Display::Block);
    properties[PropertyId::Display] = block;
  } else if (tag == "img") {
    Property inline_block;
    inline_block.unit = Property::Unit::Keyword;
    inline_block.keyword = static_cast<int>(Style::Display::InlineBlock);
    properties[PropertyId::Display] = inline_block;
  }
  // Inline properties are left out here and merged in Apply, so this result can be cached per
  // element in sheet_properties_.
  for (const auto& [id, property] : StyleCascade::CollectProperties(sheet, element, false)) properties[id] = property;
  return properties;
}

// Whether two sets of values differ only in how they are painted: colours,
// opacity and visibility, which move nothing.
bool SamePlaces(const Style::ComputedValues::Data& a, const Style::ComputedValues::Data& b) {
  // Copies a with b's paint fields; if that then equals b, every difference lay in paint fields
  // alone.
  Style::ComputedValues::Data painted_like_b = a;
  painted_like_b.border_top_color = b.border_top_color;
  painted_like_b.border_right_color = b.border_right_color;
  painted_like_b.border_bottom_color = b.border_bottom_color;
  painted_like_b.border_left_color = b.border_left_color;
  painted_like_b.background_color = b.background_color;
  painted_like_b.color = b.color;
  painted_like_b.opacity = b.opacity;
  painted_like_b.visibility = b.visibility;
  return painted_like_b == b;
}

// Whether children would inherit the same values from either.
bool SameInherited(const Style::ComputedValues::Data& a, const Style::ComputedValues::Data& b) {
  return a.color == b.color && a.visibility == b.visibility && a.font_family == b.font_family &&
         a.font_size == b.font_size && a.line_height_is_number == b.line_height_is_number &&
         a.line_height_number == b.line_height_number && a.line_height == b.line_height &&
         a.line_height_normal == b.line_height_normal && a.text_align == b.text_align &&
         a.white_space == b.white_space;
}

}  // namespace

// An element is restyled when its own flags, or an ancestor's rematch or changed inherited values,
// require it. Its subtree is entered only when something there could change.
void StyleCascade::Apply(ElementDocument& document) {
  const float ratio = document.GetDensityIndependentPixelRatio();
  bool moved = false;
  bool repainted = false;
  struct Item {
    Element* element;
    const Style::ComputedValues* parent;
    // An ancestor's rules were matched again, or its inherited values changed.
    bool rematch;
    bool recompute;
  };
  // restyle_all_ makes the root, and through propagation every element, rematch and recompute.
  std::vector<Item> stack{{&document, nullptr, document.restyle_all_, document.restyle_all_}};
  while (!stack.empty()) {
    // The item is copied because pop_back destroys the stored one and later pushes may reallocate.
    const Item item = stack.back();
    stack.pop_back();
    Element& e = *item.element;
    const bool is_text = e.GetTagName() == "#text";
    // Rematching implies recomputing. Flags are read once and cleared here, so the next Apply
    // starts clean for this element.
    const bool rematch = item.rematch || e.match_dirty_;
    const bool recompute = item.recompute || rematch || e.values_dirty_;
    const bool below = e.below_dirty_;
    e.match_dirty_ = false;
    e.values_dirty_ = false;
    e.below_dirty_ = false;
    bool pass_on = false;
    if (recompute) {
      // Text nodes match no rules, and the document is a block whatever its tag.
      if (rematch && !is_text) e.sheet_properties_ = SheetProperties(document.GetStyleSheet(), e, &e == &document);
      Style::ComputedValues values;
      if (is_text) {
        // Text takes the inherited values of its element and nothing else.
        values = Compute({}, item.parent, ratio);
      } else if (e.GetLocalProperties().empty()) {
        // Without inline properties the cached sheet winners are used directly, saving a
        // dictionary copy.
        values = Compute(e.sheet_properties_, item.parent, ratio);
      } else {
        // Inline properties overwrite the cached winners, the same priority CollectProperties
        // gives them.
        PropertyDictionary properties = e.sheet_properties_;
        for (const auto& [id, property] : e.GetLocalProperties()) properties[id] = property;
        values = Compute(properties, item.parent, ratio);
      }
      // Unchanged values trigger nothing. A change to paint fields alone only repaints this
      // element, and any other change needs layout.
      if (!(values.data == e.computed_.data)) {
        if (SamePlaces(values.data, e.computed_.data)) {
          repainted = true;
          document.NoteRepainted(e);
        } else {
          moved = true;
        }
        // Children are recomputed only when an inherited field changed; a padding change, say,
        // leaves them alone.
        pass_on = !SameInherited(values.data, e.computed_.data);
        e.computed_ = values;
      }
    }
    // Nothing below changed, nor what it matches or inherits: it stays as
    // it is.
    if (!rematch && !pass_on && !below) continue;
    // Children are pushed in reverse so they are styled in document order.
    for (int i = e.GetNumChildren() - 1; i >= 0; --i)
      stack.push_back({e.GetChild(i), &e.computed_, rematch, pass_on});
  }
  // Dirty flags are cleared only after the whole walk, and layout and repaint flags are only ever
  // set here.
  document.style_dirty_ = false;
  document.restyle_all_ = false;
  if (moved) document.layout_dirty_ = true;
  if (repainted) document.repaint_dirty_ = true;
}

}  // namespace doc
