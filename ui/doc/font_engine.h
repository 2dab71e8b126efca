#ifndef UI_DOC_FONT_ENGINE_H
#define UI_DOC_FONT_ENGINE_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/doc/font_face.h"
#include "ui/doc/glyph_atlas.h"

struct FT_LibraryRec_;

namespace doc {

// A face at one pixel size; 0 stands for none.
using FaceHandle = std::uintptr_t;

// One glyph picture to draw: a rectangle in layout pixels and its place in
// an atlas page (texture coordinates 0..1).
struct GlyphQuad {
  int page = -1;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// Fonts read with FreeType: faces registered from memory under a family,
// asked for by family, style, weight and pixel size. Glyphs are rasterised
// on first use into a shared atlas whose pages reach the host as textures.
class FontEngine {
 public:
  FontEngine();
  ~FontEngine();
  FontEngine(const FontEngine&) = delete;
  FontEngine& operator=(const FontEngine&) = delete;

  // Registers a face; the bytes are copied. A fallback face lends its
  // glyphs to every family that lacks them. False when FreeType cannot
  // read the bytes.
  bool load_face(std::span<const std::byte> data, std::string_view family, FontFaceStyle style, int weight,
                 bool fallback, int face_index = 0);
  // The same for the font file at path, which is mapped rather than read:
  // it must stay unchanged while the face is registered. False when it
  // cannot be mapped or FreeType cannot read it.
  bool load_face_file(const std::string& path, std::string_view family, FontFaceStyle style, int weight,
                      bool fallback, int face_index = 0);

  // The registered face of the family (case does not matter) closest to
  // the style and weight, at the pixel size; 0 when the family is unknown
  // or the size is not positive.
  FaceHandle face(std::string_view family, FontFaceStyle style, int weight, int size);

  // Metrics of a face; all zero for handle 0.
  const FaceMetrics& metrics(FaceHandle handle) const;

  // Width of UTF-8 text in whole pixels, kerning included; prior is the
  // character just before the text (0 for none). Bad bytes count as U+FFFD.
  int string_width(FaceHandle handle, std::string_view text, char32_t prior = 0);

  // Appends the glyph pictures of the text with its pen starting at x on
  // the baseline y and returns the width, as string_width does.
  int place_string(FaceHandle handle, std::string_view text, float x, float baseline, std::vector<GlyphQuad>& out);

  // Puts the glyph pictures of the text in the atlas ahead of drawing, so
  // that pages do not change (and get handed over again) mid-frame.
  void rasterise(FaceHandle handle, std::string_view text);

  // Textures of the atlas pages.
  void set_texture_host(TextureHost host) { atlas_.set_host(std::move(host)); }
  std::uintptr_t page_texture(int page) { return atlas_.texture(page); }
  // The host dropped every texture; pages are handed over again when drawn.
  void forget_textures() { atlas_.forget_textures(); }
  // Hands every texture back to the host.
  void release_textures() { atlas_.release_textures(); }
  const GlyphAtlas& atlas() const { return atlas_; }

  // Drops every face, size and atlas page.
  void clear();

 private:
  struct Run {
    SizedFace* face = nullptr;
    Glyph* glyph = nullptr;
  };
  bool add(std::shared_ptr<FontFile> file, std::string_view family, FontFaceStyle style, int weight, bool fallback,
           int face_index);
  Run resolve(SizedFace& face, char32_t code_point);
  SizedFace* sized(const std::shared_ptr<const FontFile>& file, int size);
  template <typename Visit>
  int walk(FaceHandle handle, std::string_view text, char32_t prior, Visit&& visit);

  FT_LibraryRec_* library_ = nullptr;
  GlyphAtlas atlas_;
  std::vector<std::shared_ptr<const FontFile>> files_;
  std::map<std::pair<const FontFile*, int>, std::unique_ptr<SizedFace>> sizes_;
};

}  // namespace doc

#endif
