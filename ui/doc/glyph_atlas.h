#ifndef UI_DOC_GLYPH_ATLAS_H
#define UI_DOC_GLYPH_ATLAS_H

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace doc {

// Host callbacks that turn atlas pixels into textures. The pixels are
// premultiplied RGBA, 4 bytes a pixel, rows without padding. A handle of 0
// means the host could not make the texture.
struct TextureHost {
  std::function<std::uintptr_t(const std::uint8_t* rgba, int width, int height)> generate;
  std::function<void(std::uintptr_t handle)> release;
};

// Where a glyph's coverage lies in the atlas.
struct AtlasSlot {
  int page = -1;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Pages of glyph pictures, packed in shelves. A page is handed to the host
// as a texture on first use and handed again after glyphs were added to it.
// A page keeps one byte of coverage a pixel; the four the host takes are
// made only while a texture is made.
class GlyphAtlas {
 public:
  static constexpr int page_size = 512;

  GlyphAtlas() = default;
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  void set_host(TextureHost host);

  // Copies an 8-bit coverage bitmap (pitch bytes per row) into a free spot
  // as white premultiplied by the coverage. Bitmaps wider or taller than a
  // page get no slot (page -1).
  AtlasSlot add(const std::uint8_t* coverage, int width, int height, int pitch);

  // The texture of a page, made (again) when the page changed since.
  std::uintptr_t texture(int page);

  // Forgets every texture handle after the host released them itself;
  // pages are handed over again on next use.
  void forget_textures();
  // Releases every texture through the host.
  void release_textures();
  // Drops every page and texture.
  void clear();

  int page_count() const { return static_cast<int>(pages_.size()); }
  int textures_generated() const { return textures_generated_; }

 private:
  struct Page {
    std::vector<std::uint8_t> coverage = std::vector<std::uint8_t>(page_size * page_size, 0);
    int shelf_y = 0;
    int shelf_height = 0;
    int cursor_x = 0;
    std::uintptr_t texture = 0;
    bool dirty = true;
  };
  std::vector<std::unique_ptr<Page>> pages_;
  TextureHost host_;
  int textures_generated_ = 0;
};

}  // namespace doc

#endif
