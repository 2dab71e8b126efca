// Keyword types of style properties and the computed values of an element.
#ifndef UI_DOC_STYLE_H
#define UI_DOC_STYLE_H

#include <cstdint>

#include "ui/doc/types.h"

namespace doc {
namespace Style {

enum class Display : std::uint8_t { None, Block, Inline, InlineBlock };
enum class Position : std::uint8_t { Static, Relative, Absolute };
enum class Visibility : std::uint8_t { Visible, Hidden };
enum class Overflow : std::uint8_t { Visible, Hidden, Auto };
enum class TextAlign : std::uint8_t { Left, Right, Center };
enum class WhiteSpace : std::uint8_t { Normal, Nowrap };
enum class FontStyle : std::uint8_t { Normal, Italic };
enum class FontWeight : std::uint16_t { Auto = 0, Normal = 400, Bold = 700 };

// A length in output pixels, a percentage of the containing block, or auto.
// Maximum sizes use Auto for "none".
struct LengthPercentageAuto {
  enum class Type : std::uint8_t { Auto, Length, Percentage };
  Type type = Type::Auto;
  float value = 0.0f;

  // The length in pixels against a containing size; auto gives fallback.
  float Resolve(float base, float fallback) const;
  bool operator==(const LengthPercentageAuto&) const = default;
};

struct LengthPercentage {
  enum class Type : std::uint8_t { Length, Percentage };
  Type type = Type::Length;
  float value = 0.0f;

  float Resolve(float base) const { return type == Type::Length ? value : value * base / 100.0f; }
  bool operator==(const LengthPercentage&) const = default;
};

// Everything the cascade decides for one element. Lengths are output pixels
// (dp already multiplied by the density-independent pixel ratio); percentages
// stay percentages until layout knows the containing block.
class ComputedValues {
 public:
  struct Data {
    Display display = Display::Inline;
    Position position = Position::Static;
    LengthPercentageAuto top, right, bottom, left;
    LengthPercentageAuto width, height;
    LengthPercentage min_width, min_height;
    LengthPercentageAuto max_width, max_height;  // Auto means none
    // Margins start at zero; only a declared auto centres or stretches.
    LengthPercentageAuto margin_top{LengthPercentageAuto::Type::Length, 0.0f};
    LengthPercentageAuto margin_right{LengthPercentageAuto::Type::Length, 0.0f};
    LengthPercentageAuto margin_bottom{LengthPercentageAuto::Type::Length, 0.0f};
    LengthPercentageAuto margin_left{LengthPercentageAuto::Type::Length, 0.0f};
    LengthPercentage padding_top, padding_right, padding_bottom, padding_left;
    float border_top_width = 0.0f, border_right_width = 0.0f, border_bottom_width = 0.0f, border_left_width = 0.0f;
    Colourb border_top_color{0, 0, 0, 0}, border_right_color{0, 0, 0, 0}, border_bottom_color{0, 0, 0, 0},
        border_left_color{0, 0, 0, 0};
    Colourb background_color{0, 0, 0, 0};
    Colourb color{255, 255, 255, 255};
    float opacity = 1.0f;
    Visibility visibility = Visibility::Visible;
    bool z_index_auto = true;
    int z_index = 0;
    String font_family;
    float font_size = 12.0f;
    // Either a multiple of the font size (line_height_is_number) or pixels;
    // children inherit the multiple, not the pixels.
    bool line_height_is_number = true;
    float line_height_number = 1.2f;
    float line_height = 14.4f;
    // line-height: normal; layout then uses the face's own line spacing,
    // rounded, in place of line_height.
    bool line_height_normal = true;
    TextAlign text_align = TextAlign::Left;
    WhiteSpace white_space = WhiteSpace::Normal;
    Overflow overflow = Overflow::Visible;

    bool operator==(const Data&) const = default;
  };

  Data data;

  Display display() const { return data.display; }
  Position position() const { return data.position; }
  LengthPercentageAuto top() const { return data.top; }
  LengthPercentageAuto right() const { return data.right; }
  LengthPercentageAuto bottom() const { return data.bottom; }
  LengthPercentageAuto left() const { return data.left; }
  LengthPercentageAuto width() const { return data.width; }
  LengthPercentageAuto height() const { return data.height; }
  LengthPercentage min_width() const { return data.min_width; }
  LengthPercentage min_height() const { return data.min_height; }
  LengthPercentageAuto max_width() const { return data.max_width; }
  LengthPercentageAuto max_height() const { return data.max_height; }
  LengthPercentageAuto margin_top() const { return data.margin_top; }
  LengthPercentageAuto margin_right() const { return data.margin_right; }
  LengthPercentageAuto margin_bottom() const { return data.margin_bottom; }
  LengthPercentageAuto margin_left() const { return data.margin_left; }
  LengthPercentage padding_top() const { return data.padding_top; }
  LengthPercentage padding_right() const { return data.padding_right; }
  LengthPercentage padding_bottom() const { return data.padding_bottom; }
  LengthPercentage padding_left() const { return data.padding_left; }
  float border_top_width() const { return data.border_top_width; }
  float border_right_width() const { return data.border_right_width; }
  float border_bottom_width() const { return data.border_bottom_width; }
  float border_left_width() const { return data.border_left_width; }
  Colourb border_top_color() const { return data.border_top_color; }
  Colourb border_right_color() const { return data.border_right_color; }
  Colourb border_bottom_color() const { return data.border_bottom_color; }
  Colourb border_left_color() const { return data.border_left_color; }
  Colourb background_color() const { return data.background_color; }
  Colourb color() const { return data.color; }
  float opacity() const { return data.opacity; }
  Visibility visibility() const { return data.visibility; }
  bool z_index_auto() const { return data.z_index_auto; }
  int z_index() const { return data.z_index; }
  const String& font_family() const { return data.font_family; }
  float font_size() const { return data.font_size; }
  float line_height() const { return data.line_height; }
  bool line_height_normal() const { return data.line_height_normal; }
  TextAlign text_align() const { return data.text_align; }
  WhiteSpace white_space() const { return data.white_space; }
  Overflow overflow() const { return data.overflow; }
};

}  // namespace Style
}  // namespace doc

#endif
