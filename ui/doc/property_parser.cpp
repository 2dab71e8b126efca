// Reading style declarations into properties.
#include <algorithm>
#include <array>

#include "ui/doc/log.h"
#include "ui/doc/property.h"
#include "ui/doc/style.h"
#include "ui/doc/text_util.h"

namespace doc {
namespace {

// One entry of the colour-name table; ParseColour compares lowercased input against name, so each
// name here must be lowercase.
struct NamedColour {
  const char* name;
  Colourb colour;
};

constexpr NamedColour named_colours[] = {
    {"transparent", {0, 0, 0, 0}},   {"black", {0, 0, 0, 255}},        {"white", {255, 255, 255, 255}},
    {"red", {255, 0, 0, 255}},       {"green", {0, 128, 0, 255}},      {"blue", {0, 0, 255, 255}},
    {"yellow", {255, 255, 0, 255}},  {"cyan", {0, 255, 255, 255}},     {"aqua", {0, 255, 255, 255}},
    {"magenta", {255, 0, 255, 255}}, {"fuchsia", {255, 0, 255, 255}},  {"gray", {128, 128, 128, 255}},
    {"grey", {128, 128, 128, 255}},  {"silver", {192, 192, 192, 255}}, {"maroon", {128, 0, 0, 255}},
    {"olive", {128, 128, 0, 255}},   {"lime", {0, 255, 0, 255}},       {"teal", {0, 128, 128, 255}},
    {"navy", {0, 0, 128, 255}},      {"purple", {128, 0, 128, 255}},   {"orange", {255, 165, 0, 255}},
};

// How one longhand is read: kind picks the branch of ParseValue, and keywords, used only by the
// Keyword kind, gives each accepted word its stored number by its position in the list.
struct PropertyInfo {
  const char* name;
  enum class Kind { Keyword, LengthAuto, Length, LengthNone, BorderWidth, Colour, Opacity, ZIndex, Family,
                    FontSize, LineHeight } kind;
  std::initializer_list<const char*> keywords;
};

// In PropertyId order.
const std::array<PropertyInfo, 39>& Infos() {
  using K = PropertyInfo::Kind;
  // Entry i must describe PropertyId i, because FindProperty turns the index into the enum and
  // PropertyName and ParseValue index by the enum; adding a property means changing the enum, this
  // table and the size together. Keyword order carries meaning, e.g. display: inline-block stores
  // keyword 3.
  static const std::array<PropertyInfo, 39> infos = {{
      {"display", K::Keyword, {"none", "block", "inline", "inline-block"}},
      {"position", K::Keyword, {"static", "relative", "absolute"}},
      {"top", K::LengthAuto, {}},
      {"right", K::LengthAuto, {}},
      {"bottom", K::LengthAuto, {}},
      {"left", K::LengthAuto, {}},
      {"width", K::LengthAuto, {}},
      {"height", K::LengthAuto, {}},
      {"min-width", K::Length, {}},
      {"min-height", K::Length, {}},
      {"max-width", K::LengthNone, {}},
      {"max-height", K::LengthNone, {}},
      {"margin-top", K::LengthAuto, {}},
      {"margin-right", K::LengthAuto, {}},
      {"margin-bottom", K::LengthAuto, {}},
      {"margin-left", K::LengthAuto, {}},
      {"padding-top", K::Length, {}},
      {"padding-right", K::Length, {}},
      {"padding-bottom", K::Length, {}},
      {"padding-left", K::Length, {}},
      {"border-top-width", K::BorderWidth, {}},
      {"border-right-width", K::BorderWidth, {}},
      {"border-bottom-width", K::BorderWidth, {}},
      {"border-left-width", K::BorderWidth, {}},
      {"border-top-color", K::Colour, {}},
      {"border-right-color", K::Colour, {}},
      {"border-bottom-color", K::Colour, {}},
      {"border-left-color", K::Colour, {}},
      {"background-color", K::Colour, {}},
      {"color", K::Colour, {}},
      {"opacity", K::Opacity, {}},
      {"visibility", K::Keyword, {"visible", "hidden"}},
      {"z-index", K::ZIndex, {}},
      {"font-family", K::Family, {}},
      {"font-size", K::FontSize, {}},
      {"line-height", K::LineHeight, {}},
      {"text-align", K::Keyword, {"left", "right", "center"}},
      {"white-space", K::Keyword, {"normal", "nowrap"}},
      {"overflow", K::Keyword, {"visible", "hidden", "auto"}},
  }};
  return infos;
}

// The comparison is exact and case-sensitive, so callers lower the name first; shorthands such as
// margin are not in the table and give nothing here.
std::optional<PropertyId> FindProperty(StringView name) {
  const auto& infos = Infos();
  for (size_t i = 0; i < infos.size(); ++i)
    if (name == infos[i].name) return static_cast<PropertyId>(i);
  return std::nullopt;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A number with a unit: px, dp, % or none (a bare number counts as px).
std::optional<Property> ParseLength(StringView word, bool allow_percent) {
  // The suffix is tested case-sensitively in the order px, dp, %, and what remains must be a
  // number: "12dp" gives Dp 12, "7" gives Px 7, and "50%" gives nothing when percentages are
  // refused. Signs are not checked here.
  Property p;
  StringView number = word;
  if (word.ends_with("px")) {
    p.unit = Property::Unit::Px;
    number.remove_suffix(2);
  } else if (word.ends_with("dp")) {
    p.unit = Property::Unit::Dp;
    number.remove_suffix(2);
  } else if (word.ends_with("%")) {
    if (!allow_percent) return std::nullopt;
    p.unit = Property::Unit::Percent;
    number.remove_suffix(1);
  } else {
    p.unit = Property::Unit::Px;
  }
  auto value = text::ParseNumber(number);
  if (!value) return std::nullopt;
  p.number = *value;
  return p;
}

// Keyword and unit checks use the lowered text, while colours and families get the value as
// written, because ParseColour lowers it itself and a family name keeps its case. A default
// Property has unit Auto, which stands for auto, none and normal.
std::optional<Property> ParseValue(const PropertyInfo& info, StringView value) {
  using K = PropertyInfo::Kind;
  String lower = text::Lower(value);
  Property p;
  switch (info.kind) {
    case K::Keyword: {
      // The position of the matching word becomes the keyword, e.g. overflow: AUTO gives keyword
      // 2, since the comparison uses the lowered value.
      int index = 0;
      for (const char* keyword : info.keywords) {
        if (lower == keyword) {
          p.unit = Property::Unit::Keyword;
          p.keyword = index;
          return p;
        }
        ++index;
      }
      return std::nullopt;
    }
    case K::LengthAuto:
      if (lower == "auto") return p;
      return ParseLength(lower, true);
    case K::Length:
      return ParseLength(lower, true);
    case K::LengthNone:
      if (lower == "none") return p;
      return ParseLength(lower, true);
    case K::BorderWidth: {
      // Border widths take no percentage and no negative value: "50%" and "-1px" both fail, while
      // "0" gives Px 0.
      auto length = ParseLength(lower, false);
      if (!length || length->number < 0) return std::nullopt;
      return length;
    }
    case K::Colour: {
      auto colour = ParseColour(value);
      if (!colour) return std::nullopt;
      p.unit = Property::Unit::Colour;
      p.colour = *colour;
      return p;
    }
    case K::Opacity: {
      auto number = text::ParseNumber(lower);
      if (!number) return std::nullopt;
      p.unit = Property::Unit::Number;
      p.number = *number;
      return p;
    }
    case K::ZIndex: {
      // auto stays Unit Auto; any other value must be a whole number as ParseInt reads it, and is
      // stored in the float number field.
      if (lower == "auto") return p;
      auto number = text::ParseInt(lower);
      if (!number) return std::nullopt;
      p.unit = Property::Unit::Number;
      p.number = static_cast<float>(*number);
      return p;
    }
    case K::Family: {
      // One pair of matching outer quotes is removed, so "My Font" in quotes gives My Font, while
      // unmatched quotes stay in the name; a name left empty, such as two quotes alone, fails.
      StringView name = value;
      if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
        name = name.substr(1, name.size() - 2);
      if (name.empty()) return std::nullopt;
      p.unit = Property::Unit::String;
      p.text = String(name);
      return p;
    }
    case K::FontSize: {
      auto length = ParseLength(lower, true);
      if (!length || length->number < 0) return std::nullopt;
      return length;
    }
    case K::LineHeight: {
      // A bare number is tried before ParseLength, so "1.5" becomes a Number multiplier rather
      // than 1.5px, while "20px" falls through to a length; normal stays Auto.
      if (lower == "normal") return p;
      if (auto number = text::ParseNumber(lower)) {
        if (*number < 0) return std::nullopt;
        p.unit = Property::Unit::Number;
        p.number = *number;
        return p;
      }
      auto length = ParseLength(lower, true);
      if (!length || length->number < 0) return std::nullopt;
      return length;
    }
  }
  return std::nullopt;
}

// Expands one to four values over top, right, bottom, left as CSS does.
bool ParseSides(const std::array<PropertyId, 4>& ids, StringView value, PropertyDictionary& out) {
  // Every side is parsed before any is written, so a bad word leaves out unchanged. Words map to
  // sides through pick: "4dp 8dp 2dp" gives top 4, right 8, bottom 2 and left 8.
  auto words = text::SplitWords(value);
  if (words.empty() || words.size() > 4) return false;
  std::array<Property, 4> sides;
  std::array<size_t, 4> pick;
  switch (words.size()) {
    case 1: pick = {0, 0, 0, 0}; break;
    case 2: pick = {0, 1, 0, 1}; break;
    case 3: pick = {0, 1, 2, 1}; break;
    default: pick = {0, 1, 2, 3}; break;
  }
  for (size_t side = 0; side < 4; ++side) {
    // Each side uses its own longhand's rules, so "margin: auto" parses but "padding: auto" fails.
    auto parsed = ParseValue(Infos()[static_cast<size_t>(ids[side])], words[pick[side]]);
    if (!parsed) return false;
    sides[side] = *parsed;
  }
  for (size_t side = 0; side < 4; ++side) out[ids[side]] = sides[side];
  return true;
}

// Each list runs top, right, bottom, left, the order that the pick tables in ParseSides assume.
constexpr std::array<PropertyId, 4> margin_ids = {PropertyId::MarginTop, PropertyId::MarginRight,
                                                  PropertyId::MarginBottom, PropertyId::MarginLeft};
constexpr std::array<PropertyId, 4> padding_ids = {PropertyId::PaddingTop, PropertyId::PaddingRight,
                                                   PropertyId::PaddingBottom, PropertyId::PaddingLeft};
constexpr std::array<PropertyId, 4> border_width_ids = {PropertyId::BorderTopWidth, PropertyId::BorderRightWidth,
                                                        PropertyId::BorderBottomWidth, PropertyId::BorderLeftWidth};
constexpr std::array<PropertyId, 4> border_colour_ids = {PropertyId::BorderTopColor, PropertyId::BorderRightColor,
                                                         PropertyId::BorderBottomColor, PropertyId::BorderLeftColor};

// "border: 1dp #fff": a width, a colour, or both, for all four sides.
bool ParseBorder(StringView value, PropertyDictionary& out) {
  // Takes at most one width and one colour, in either order, with width tried first. "1dp 2dp"
  // fails because the second width finds width already taken and is not a colour. A lone colour
  // sets only the four colours and leaves the widths as they were.
  auto words = text::SplitWords(value);
  if (words.empty() || words.size() > 2) return false;
  std::optional<Property> width, colour;
  for (StringView word : words) {
    const auto& width_info = Infos()[static_cast<size_t>(PropertyId::BorderTopWidth)];
    const auto& colour_info = Infos()[static_cast<size_t>(PropertyId::BorderTopColor)];
    if (auto w = ParseValue(width_info, word); w && !width) {
      width = w;
    } else if (auto c = ParseValue(colour_info, word); c && !colour) {
      colour = c;
    } else {
      return false;
    }
  }
  for (size_t side = 0; side < 4; ++side) {
    if (width) out[border_width_ids[side]] = *width;
    if (colour) out[border_colour_ids[side]] = *colour;
  }
  return true;
}

}  // namespace

// Uses the same shorthand names as ParseDeclaration; border yields eight ids, the four widths then
// the four colours, and an unknown name yields an empty list.
std::vector<PropertyId> PropertyIdsOf(StringView raw_name) {
  String name = text::Lower(text::Trim(raw_name));
  auto list = [](const std::array<PropertyId, 4>& ids) { return std::vector<PropertyId>(ids.begin(), ids.end()); };
  if (name == "margin") return list(margin_ids);
  if (name == "padding") return list(padding_ids);
  if (name == "border-width") return list(border_width_ids);
  if (name == "border-color") return list(border_colour_ids);
  if (name == "border") {
    auto ids = list(border_width_ids);
    ids.insert(ids.end(), border_colour_ids.begin(), border_colour_ids.end());
    return ids;
  }
  if (auto id = FindProperty(name)) return {*id};
  return {};
}

const char* PropertyName(PropertyId id) {
  size_t index = static_cast<size_t>(id);
  // An out-of-range id gives an empty name rather than reading past the table.
  return index < Infos().size() ? Infos()[index].name : "";
}

// Every character after '#' must be a hex digit before the length is looked at, so "#12g" fails.
// Short forms scale each digit by 17 ("#f80" gives 255, 136, 0, 255) and long forms read pairs;
// any other length, a bare '#' included, fails.
std::optional<Colourb> ParseColour(StringView value) {
  String lower = text::Lower(text::Trim(value));
  if (lower.starts_with('#')) {
    StringView hex = StringView(lower).substr(1);
    for (char c : hex)
      if (HexDigit(c) < 0) return std::nullopt;
    auto at = [&](size_t i) { return HexDigit(hex[i]); };
    if (hex.size() == 3 || hex.size() == 4) {
      auto c = [&](size_t i) { return static_cast<byte>(at(i) * 17); };
      return Colourb{c(0), c(1), c(2), hex.size() == 4 ? c(3) : byte{255}};
    }
    if (hex.size() == 6 || hex.size() == 8) {
      auto c = [&](size_t i) { return static_cast<byte>(at(2 * i) * 16 + at(2 * i + 1)); };
      return Colourb{c(0), c(1), c(2), hex.size() == 8 ? c(3) : byte{255}};
    }
    return std::nullopt;
  }
  // The prefix does not fix the count: both forms accept three or four numbers, so
  // "rgb(1,2,3,0.5)" has alpha 128.
  bool rgba = lower.starts_with("rgba(");
  if (rgba || lower.starts_with("rgb(")) {
    if (!lower.ends_with(')')) return std::nullopt;
    StringView inner = StringView(lower).substr(rgba ? 5 : 4);
    inner.remove_suffix(1);
    std::vector<float> parts;
    // Each comma-separated piece is trimmed and must parse as a number; the last piece is whatever
    // follows the final comma.
    while (true) {
      size_t comma = inner.find(',');
      auto number = text::ParseNumber(text::Trim(inner.substr(0, comma)));
      if (!number) return std::nullopt;
      parts.push_back(*number);
      if (comma == StringView::npos) break;
      inner.remove_prefix(comma + 1);
    }
    if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
    // Each value is clamped to 0..255 and rounded by adding 0.5 before truncation: 127.5 gives
    // 128, -5 gives 0 and 300 gives 255.
    auto channel = [](float v) { return static_cast<byte>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
    // A fourth value of 0 to 1 is an opacity; a larger one a byte.
    byte alpha = 255;
    // Exactly 1 counts as an opacity and gives 255, while 2 is read as a byte and gives 2.
    if (parts.size() == 4) alpha = parts[3] <= 1.0f ? channel(parts[3] * 255.0f) : channel(parts[3]);
    return Colourb{channel(parts[0]), channel(parts[1]), channel(parts[2]), alpha};
  }
  for (const auto& named : named_colours)
    if (lower == named.name) return named.colour;
  return std::nullopt;
}

bool ParseDeclaration(StringView raw_name, StringView raw_value, PropertyDictionary& out, String& error) {
  // The name is trimmed and lowered, but the value is only trimmed so that family names keep their
  // case. Shorthands are checked before the table, and each branch writes to out only after all of
  // its parts parse.
  String name = text::Lower(text::Trim(raw_name));
  StringView value = text::Trim(raw_value);
  if (value.empty()) {
    error = "property '" + name + "' has no value";
    return false;
  }
  bool ok = false;
  if (name == "margin") {
    ok = ParseSides(margin_ids, value, out);
  } else if (name == "padding") {
    ok = ParseSides(padding_ids, value, out);
  } else if (name == "border-width") {
    ok = ParseSides(border_width_ids, value, out);
  } else if (name == "border-color") {
    ok = ParseSides(border_colour_ids, value, out);
  } else if (name == "border") {
    ok = ParseBorder(value, out);
  } else if (auto id = FindProperty(name)) {
    auto parsed = ParseValue(Infos()[static_cast<size_t>(*id)], value);
    if (parsed) out[*id] = *parsed;
    ok = parsed.has_value();
  } else {
    error = "unknown property '" + text::Excerpt(name) + "'";
    return false;
  }
  // Any failed value, shorthand or longhand, gets this message; unknown names and empty values
  // have already returned with their own.
  if (!ok) error = "bad value '" + text::Excerpt(value) + "' for property '" + name + "'";
  return ok;
}

PropertyDictionary ParseDeclarationBlock(StringView block, StringView source) {
  // A later declaration replaces an earlier one for the same property, since out is a map: "color:
  // red; color: blue" ends blue.
  PropertyDictionary out;
  size_t i = 0;
  while (i < block.size()) {
    // A declaration ends at a semicolon outside quotes and parentheses.
    size_t start = i;
    i = text::FindOutsideNesting(block, i, [](char c) { return c == ';'; });
    StringView declaration = text::Trim(block.substr(start, i - start));
    // With no semicolon found, i equals the block size and the loop ends after this piece; empty
    // pieces from ";;" or a trailing semicolon are skipped without a warning.
    if (i < block.size()) ++i;  // the semicolon
    if (declaration.empty()) continue;
    // Only the first colon splits, so any later colon stays in the value.
    size_t colon = declaration.find(':');
    String error;
    if (colon == StringView::npos) {
      error = "declaration '" + text::Excerpt(declaration) + "' has no ':'";
    } else {
      ParseDeclaration(declaration.substr(0, colon), declaration.substr(colon + 1), out, error);
    }
    // ParseDeclaration sets error only on failure, so an empty error means the declaration was
    // stored.
    if (!error.empty()) Log::Message(Log::LT_WARNING, String(source) + ": " + error + "; skipped");
  }
  return out;
}

}  // namespace doc
