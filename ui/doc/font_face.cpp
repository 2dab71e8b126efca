/*
 * Opens one registered font file as a FreeType face at a pixel size, works out its metrics in
 * pixels, and caches glyphs by code point. glyph() only measures; rasterise() renders a glyph and
 * stores its bitmap in the shared atlas, so callers measure first and rasterise only what is
 * drawn.
 */
#include "ui/doc/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <utility>

namespace doc {

namespace {
// FreeType's 26.6 fixed point has 6 fraction bits: 640 becomes 10.0.
float from_26_6(FT_Pos value) { return static_cast<float>(value) / 64.0f; }
}  // namespace

std::unique_ptr<SizedFace> SizedFace::open(FT_Library library, std::shared_ptr<const FontFile> file, int size,
                                           GlyphAtlas& atlas) {
  if (!library || !file || size <= 0) return nullptr;
  std::unique_ptr<SizedFace> sized(new SizedFace());
  sized->file_ = std::move(file);
  sized->atlas_ = &atlas;
  const std::span<const std::byte> bytes = sized->file_->bytes();
  const auto* data = reinterpret_cast<const FT_Byte*>(bytes.data());
  // FreeType reads the bytes in place; the FontFile held in file_ keeps them alive as long as the
  // face.
  if (FT_New_Memory_Face(library, data, static_cast<FT_Long>(bytes.size()), sized->file_->face_index,
                         &sized->face_) != 0) {
    sized->face_ = nullptr;
    return nullptr;
  }
  FT_Face face = sized->face_;
  // A face without a Unicode charmap still goes on with the charmap already selected; only one
  // with no charmaps at all fails. A null return here still frees face_ through the destructor.
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && face->num_charmaps == 0) return nullptr;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) return nullptr;

  FaceMetrics& m = sized->metrics_;
  m.size = size;
  const FT_Fixed y_scale = face->size->metrics.y_scale;
  if (FT_IS_SCALABLE(face)) {
    // Font units scaled by y_scale give 26.6 pixels; FreeType's descender and underline position
    // are negative below the baseline, hence the negations.
    m.ascent = from_26_6(FT_MulFix(face->ascender, y_scale));
    m.descent = -from_26_6(FT_MulFix(face->descender, y_scale));
    m.line_spacing = from_26_6(FT_MulFix(face->height, y_scale));
    m.underline_position = -from_26_6(FT_MulFix(face->underline_position, y_scale));
    m.underline_thickness = std::max(1.0f, from_26_6(FT_MulFix(face->underline_thickness, y_scale)));
  } else {
    // Bitmap-only faces have size metrics already in 26.6 pixels and no underline data, so 1 pixel
    // is used.
    m.ascent = from_26_6(face->size->metrics.ascender);
    m.descent = -from_26_6(face->size->metrics.descender);
    m.line_spacing = from_26_6(face->size->metrics.height);
    m.underline_position = 1;
    m.underline_thickness = 1;
  }
  const FT_UInt x_index = FT_Get_Char_Index(face, 'x');
  if (x_index && FT_Load_Glyph(face, x_index, FT_LOAD_DEFAULT) == 0) {
    m.x_height = from_26_6(face->glyph->metrics.height);
  } else {
    m.x_height = m.ascent / 2;
  }
  sized->has_kerning_ = FT_HAS_KERNING(face);
  return sized;
}

SizedFace::~SizedFace() {
  if (face_) FT_Done_Face(face_);
}

Glyph& SizedFace::glyph(char32_t code_point) {
  auto found = glyphs_.find(code_point);
  if (found != glyphs_.end()) return found->second;
  Glyph& glyph = glyphs_[code_point];
  glyph.index = FT_Get_Char_Index(face_, code_point);
  glyph.present = glyph.index != 0;
  // A failed load leaves advance 0, and the glyph stays cached that way.
  if (FT_Load_Glyph(face_, glyph.index, FT_LOAD_DEFAULT) != 0) return glyph;
  glyph.advance = static_cast<int>(std::lround(from_26_6(face_->glyph->advance.x)));
  return glyph;
}

void SizedFace::rasterise(Glyph& glyph) {
  if (glyph.rasterised) return;
  // Set before trying, so a glyph that fails to render is not tried again.
  glyph.rasterised = true;
  // Loaded again because the face's single glyph slot holds whatever was loaded last.
  if (FT_Load_Glyph(face_, glyph.index, FT_LOAD_DEFAULT) != 0) return;
  FT_GlyphSlot slot = face_->glyph;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.slot = atlas_->add(bitmap.buffer, static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows), bitmap.pitch);
}

int SizedFace::kerning(unsigned left_index, unsigned right_index) const {
  if (!has_kerning_ || left_index == 0 || right_index == 0) return 0;
  FT_Vector delta{};
  if (FT_Get_Kerning(face_, left_index, right_index, FT_KERNING_DEFAULT, &delta) != 0) return 0;
  // The shift floors 26.6 to whole pixels: -130 gives -3.
  return static_cast<int>(delta.x >> 6);
}

}  // namespace doc
