/*
 * Keeps registered font files and opens a FreeType face of one per pixel size on first request,
 * caching each in sizes_ under its file and size. face() picks a file by family, style and weight
 * and hands out the SizedFace address as the handle. Text goes through walk, which decodes UTF-8
 * and resolves each code point through the face, then the fallback faces, then the replacement
 * character, adding kerning to an integer pen. string_width only measures, while rasterise and
 * place_string also put glyph pictures in the shared atlas.
 */
#include "ui/doc/font_engine.h"

#include <ft2build.h>

#include "ui/doc/utf8.h"
#include FT_FREETYPE_H

#include <cstdlib>
#include <optional>

namespace doc {

namespace {

// Lowers only A to Z; every other byte, UTF-8 sequences included, passes unchanged, so family
// matching ignores case only for ASCII letters.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

FontEngine::FontEngine() {
  // A failed init leaves library_ null, which makes every later add fail.
  if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

FontEngine::~FontEngine() {
  // Sizes are cleared first so each FreeType face is released before the library that owns it.
  clear();
  if (library_) FT_Done_FreeType(library_);
}

void FontEngine::clear() {
  sizes_.clear();
  files_.clear();
  atlas_.clear();
}

bool FontEngine::load_face(std::span<const std::byte> data, std::string_view family, FontFaceStyle style, int weight,
                           bool fallback, int face_index) {
  auto file = std::make_shared<FontFile>();
  file->copy.assign(data.begin(), data.end());
  return add(std::move(file), family, style, weight, fallback, face_index);
}

bool FontEngine::load_face_file(const std::string& path, std::string_view family, FontFaceStyle style, int weight,
                                bool fallback, int face_index) {
  std::optional<MappedFile> mapped = MappedFile::open(path);
  if (!mapped) return false;
  auto file = std::make_shared<FontFile>();
  file->mapped = std::move(*mapped);
  return add(std::move(file), family, style, weight, fallback, face_index);
}

bool FontEngine::add(std::shared_ptr<FontFile> file, std::string_view family, FontFaceStyle style, int weight,
                     bool fallback, int face_index) {
  const std::span<const std::byte> data = file->bytes();
  if (!library_ || data.empty()) return false;
  // Check that FreeType reads the bytes now, so a bad file fails here and
  // not at the first draw.
  FT_Face probe = nullptr;
  if (FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(data.data()), static_cast<FT_Long>(data.size()),
                         face_index, &probe) != 0) {
    return false;
  }
  // An empty family takes the face's own family name; either way it is lowered to match the
  // lowered lookup in face().
  file->family = family.empty() && probe->family_name ? lower(probe->family_name) : lower(family);
  FT_Done_Face(probe);
  file->style = style;
  file->weight = weight;
  file->fallback = fallback;
  file->face_index = face_index;
  files_.push_back(std::move(file));
  return true;
}

SizedFace* FontEngine::sized(const std::shared_ptr<const FontFile>& file, int size) {
  const auto key = std::make_pair(file.get(), size);
  auto found = sizes_.find(key);
  // A null from an earlier failed open is cached too, so that file and size is not tried again.
  if (found != sizes_.end()) return found->second.get();
  auto face = SizedFace::open(library_, file, size, atlas_);
  SizedFace* result = face.get();
  sizes_.emplace(key, std::move(face));
  return result;
}

FaceHandle FontEngine::face(std::string_view family, FontFaceStyle style, int weight, int size) {
  if (size <= 0) return 0;
  const std::string wanted = lower(family);
  std::shared_ptr<const FontFile> best;
  int best_score = 0;
  for (const auto& file : files_) {
    if (file->family != wanted) continue;
    // Style matters more than any weight difference.
    const int score = (file->style == style ? 0 : 10000) + std::abs(file->weight - weight);
    if (!best || score < best_score) {
      best = file;
      best_score = score;
    }
  }
  if (!best) return 0;
  // A failed open gives a null SizedFace, which becomes handle 0.
  return reinterpret_cast<FaceHandle>(sized(best, size));
}

const FaceMetrics& FontEngine::metrics(FaceHandle handle) const {
  static const FaceMetrics none;
  if (!handle) return none;
  return reinterpret_cast<const SizedFace*>(handle)->metrics();
}

FontEngine::Run FontEngine::resolve(SizedFace& face, char32_t code_point) {
  Glyph& own = face.glyph(code_point);
  if (own.present) return {&face, &own};
  for (const auto& file : files_) {
    // Only fallback files other than the face's own are tried, in registration order, at the same
    // pixel size.
    if (!file->fallback || file.get() == &face.file()) continue;
    SizedFace* other = sized(file, face.metrics().size);
    if (!other) continue;
    Glyph& lent = other->glyph(code_point);
    if (lent.present) return {other, &lent};
  }
  // Nobody has it: draw the replacement character, else the face's own
  // missing-glyph box.
  if (code_point != replacement_character) {
    // Resolving the replacement character itself never comes back here, so this recursion stops
    // after one level.
    Run replacement = resolve(face, replacement_character);
    if (replacement.glyph->present) return replacement;
  }
  // The last resort is the face's own glyph for the code point, index 0.
  return {&face, &own};
}

template <typename Visit>
int FontEngine::walk(FaceHandle handle, std::string_view text, char32_t prior, Visit&& visit) {
  if (!handle) return 0;
  auto& face = *reinterpret_cast<SizedFace*>(handle);
  Run previous;
  // Resolving prior seeds previous, so the first glyph of the text kerns against it.
  if (prior != 0) previous = resolve(face, prior);
  int pen = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t code_point = next_code_point(text, pos);
    const Run run = resolve(face, code_point);
    // Glyph indices only mean something within one face, so a fallback glyph next to a main-face
    // glyph gets no kerning.
    if (previous.face == run.face && previous.glyph) {
      pen += run.face->kerning(previous.glyph->index, run.glyph->index);
    }
    visit(*run.face, *run.glyph, pen);
    pen += run.glyph->advance;
    previous = run;
  }
  return pen;
}

int FontEngine::string_width(FaceHandle handle, std::string_view text, char32_t prior) {
  return walk(handle, text, prior, [](SizedFace&, Glyph&, int) {});
}

void FontEngine::rasterise(FaceHandle handle, std::string_view text) {
  walk(handle, text, 0, [](SizedFace& face, Glyph& glyph, int) { face.rasterise(glyph); });
}

int FontEngine::place_string(FaceHandle handle, std::string_view text, float x, float baseline,
                             std::vector<GlyphQuad>& out) {
  constexpr float page = static_cast<float>(GlyphAtlas::page_size);
  return walk(handle, text, 0, [&](SizedFace& face, Glyph& glyph, int pen) {
    face.rasterise(glyph);
    // A glyph left without an atlas page adds no quad, but walk still moves the pen by its
    // advance.
    if (glyph.slot.page < 0) return;
    GlyphQuad quad;
    quad.page = glyph.slot.page;
    quad.x0 = x + static_cast<float>(pen + glyph.left);
    // y grows downward here: the bitmap top sits top pixels above the baseline.
    quad.y0 = baseline - static_cast<float>(glyph.top);
    quad.x1 = quad.x0 + static_cast<float>(glyph.slot.width);
    quad.y1 = quad.y0 + static_cast<float>(glyph.slot.height);
    // Atlas pixels divided by the page size give texture coordinates; if the page were 256 wide, a
    // slot at x 64 and 16 wide would span u 0.25 to 0.3125.
    quad.u0 = static_cast<float>(glyph.slot.x) / page;
    quad.v0 = static_cast<float>(glyph.slot.y) / page;
    quad.u1 = static_cast<float>(glyph.slot.x + glyph.slot.width) / page;
    quad.v1 = static_cast<float>(glyph.slot.y + glyph.slot.height) / page;
    out.push_back(quad);
  });
}

}  // namespace doc
