#ifndef UI_DOC_FONT_FACE_H
#define UI_DOC_FONT_FACE_H

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/doc/glyph_atlas.h"
#include "ui/doc/mapped_file.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace doc {

enum class FontFaceStyle { Normal, Italic };

// Sizes of a face at one pixel size, in pixels. Ascent and descent are both
// positive distances from the baseline.
struct FaceMetrics {
  int size = 0;
  float ascent = 0;
  float descent = 0;
  float line_spacing = 0;
  float x_height = 0;
  float underline_position = 0;
  float underline_thickness = 0;
};

// The bytes of one font file and what it was registered as: our own copy of
// bytes handed in, so the caller's buffer may go away, or the file itself
// mapped read-only, of which only the tables and glyphs read take memory.
struct FontFile {
  std::vector<std::byte> copy;
  MappedFile mapped;
  std::span<const std::byte> bytes() const { return copy.empty() ? mapped.bytes() : std::span(copy); }
  std::string family;  // lower case
  FontFaceStyle style = FontFaceStyle::Normal;
  int weight = 400;
  bool fallback = false;
  int face_index = 0;
};

struct Glyph {
  bool present = false;  // the face has the code point
  unsigned index = 0;    // glyph index in the face
  int advance = 0;       // whole pixels
  int left = 0;          // bitmap offset from the pen
  int top = 0;           // bitmap top above the baseline
  bool rasterised = false;
  AtlasSlot slot;  // valid once rasterised
};

// One face at one pixel size, with the glyphs rasterised so far.
class SizedFace {
 public:
  // Null when FreeType cannot read the bytes or set the size.
  static std::unique_ptr<SizedFace> open(FT_LibraryRec_* library, std::shared_ptr<const FontFile> file, int size,
                                         GlyphAtlas& atlas);
  ~SizedFace();
  SizedFace(const SizedFace&) = delete;
  SizedFace& operator=(const SizedFace&) = delete;

  const FaceMetrics& metrics() const { return metrics_; }
  const FontFile& file() const { return *file_; }
  // The glyph for a code point, measured on first use; present is false
  // when the face lacks it (the glyph then is the face's missing-glyph box).
  // Measuring alone puts nothing in the atlas, so trying many sizes of a
  // text costs no atlas room.
  Glyph& glyph(char32_t code_point);
  // Puts the glyph's picture in the atlas unless it is there already.
  void rasterise(Glyph& glyph);
  // Horizontal kerning between two glyph indices, whole pixels.
  int kerning(unsigned left_index, unsigned right_index) const;

 private:
  SizedFace() = default;
  std::shared_ptr<const FontFile> file_;
  FT_FaceRec_* face_ = nullptr;
  GlyphAtlas* atlas_ = nullptr;
  FaceMetrics metrics_;
  bool has_kerning_ = false;
  std::unordered_map<char32_t, Glyph> glyphs_;
};

}  // namespace doc

#endif
