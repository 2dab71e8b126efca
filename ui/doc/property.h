// SPDX-License-Identifier: GPL-3.0-or-later
// One parsed style property value, and the set of properties a rule or an
// element's inline style declares.
#ifndef UI_DOC_PROPERTY_H
#define UI_DOC_PROPERTY_H

#include <cstdint>
#include <map>
#include <optional>

#include "ui/doc/types.h"

namespace doc {

// The properties documents may use (shorthands expand into these).
enum class PropertyId : std::uint8_t {
  Display,
  Position,
  Top,
  Right,
  Bottom,
  Left,
  Width,
  Height,
  MinWidth,
  MinHeight,
  MaxWidth,
  MaxHeight,
  MarginTop,
  MarginRight,
  MarginBottom,
  MarginLeft,
  PaddingTop,
  PaddingRight,
  PaddingBottom,
  PaddingLeft,
  BorderTopWidth,
  BorderRightWidth,
  BorderBottomWidth,
  BorderLeftWidth,
  BorderTopColor,
  BorderRightColor,
  BorderBottomColor,
  BorderLeftColor,
  BackgroundColor,
  Color,
  Opacity,
  Visibility,
  ZIndex,
  FontFamily,
  FontSize,
  LineHeight,
  TextAlign,
  WhiteSpace,
  Overflow,
};

struct Property {
  enum class Unit : std::uint8_t {
    Keyword,  // keyword: the value of the property's keyword enum
    Number,   // number: a plain number (opacity, z-index, line-height)
    Px,
    Dp,
    Percent,
    Colour,   // colour
    String,   // text (font-family)
    Auto,     // auto, or none for maximum sizes, or normal for line-height
  };

  Property() = default;
  // A number with a unit, such as Property(11.0f, Property::Unit::Px).
  Property(float value, Unit value_unit) : unit(value_unit), number(value) {}

  Unit unit = Unit::Auto;
  float number = 0.0f;
  int keyword = 0;
  Colourb colour;
  String text;

  bool operator==(const Property&) const = default;
};

using PropertyDictionary = std::map<PropertyId, Property>;

// The name of a property as documents write it, e.g. "border-top-color".
const char* PropertyName(PropertyId id);

// The properties a name stands for: one, or several for a shorthand such
// as "margin"; none when the name is unknown.
std::vector<PropertyId> PropertyIdsOf(StringView name);

// Parses one declaration ("margin", "4dp 8dp") into its longhand properties,
// added to (or replacing entries of) out. Returns false with a reason when
// the name is unknown or the value does not parse; out is then unchanged.
bool ParseDeclaration(StringView name, StringView value, PropertyDictionary& out, String& error);

// Parses the declarations of a style attribute or rule body
// ("color: red; width: 4px"). Bad declarations are logged with the given
// source name and skipped.
PropertyDictionary ParseDeclarationBlock(StringView block, StringView source);

// Reads a colour: #rgb, #rgba, #rrggbb, #rrggbbaa, rgb(), rgba() or a name.
std::optional<Colourb> ParseColour(StringView text);

}  // namespace doc

#endif
