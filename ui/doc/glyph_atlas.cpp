/*
 * Packs glyph coverage bitmaps into 512-pixel square pages, filling shelves left to right and top
 * to bottom, and only the last page ever takes new glyphs. Coverage stays one byte a pixel until
 * texture is asked for a page. It then expands the page to RGBA and hands it to the host, and it
 * does so again after add has marked the page dirty. Setting a new host first releases the
 * textures made through the old one.
 */
#include "ui/doc/glyph_atlas.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace doc {

namespace {
// Empty pixels around each glyph so linear filtering never picks up a
// neighbour.
constexpr int gap = 1;
}  // namespace

GlyphAtlas::~GlyphAtlas() { release_textures(); }

void GlyphAtlas::set_host(TextureHost host) {
  release_textures();
  host_ = std::move(host);
}

AtlasSlot GlyphAtlas::add(const std::uint8_t* coverage, int width, int height, int pitch) {
  AtlasSlot slot;
  const int w = width + gap;
  const int h = height + gap;
  // The gap counts toward the space a glyph needs, so a 511-wide bitmap still fits a page while a
  // 512-wide one gets no slot.
  if (width <= 0 || height <= 0 || w > page_size || h > page_size) return slot;

  Page* page = pages_.empty() ? nullptr : pages_.back().get();
  if (page) {
    // A glyph too wide for the rest of this shelf opens a new shelf just below the tallest glyph
    // of the current one.
    if (page->cursor_x + w > page_size) {
      page->shelf_y += page->shelf_height;
      page->shelf_height = 0;
      page->cursor_x = 0;
    }
    if (page->shelf_y + h > page_size) page = nullptr;
  }
  if (!page) {
    pages_.push_back(std::make_unique<Page>());
    page = pages_.back().get();
  }
  slot.page = static_cast<int>(pages_.size()) - 1;
  slot.x = page->cursor_x;
  slot.y = page->shelf_y;
  slot.width = width;
  slot.height = height;
  page->cursor_x += w;
  if (h > page->shelf_height) page->shelf_height = h;

  for (int row = 0; row < height; ++row) {
    const std::uint8_t* src = coverage + static_cast<std::ptrdiff_t>(row) * pitch;
    std::copy(src, src + width, page->coverage.begin() + (slot.y + row) * page_size + slot.x);
  }
  page->dirty = true;
  return slot;
}

std::uintptr_t GlyphAtlas::texture(int index) {
  if (index < 0 || index >= page_count()) return 0;
  Page& page = *pages_[index];
  if (!page.dirty && page.texture) return page.texture;
  if (!host_.generate) return 0;
  if (page.texture && host_.release) host_.release(page.texture);
  // White premultiplied by the coverage.
  std::vector<std::uint8_t> rgba(page.coverage.size() * 4);
  for (std::size_t i = 0; i < page.coverage.size(); ++i) {
    // A coverage of 128 becomes the pixel 128, 128, 128, 128: white at half opacity,
    // premultiplied.
    std::fill_n(rgba.begin() + static_cast<std::ptrdiff_t>(i * 4), 4, page.coverage[i]);
  }
  page.texture = host_.generate(rgba.data(), page_size, page_size);
  ++textures_generated_;
  page.dirty = false;
  return page.texture;
}

void GlyphAtlas::forget_textures() {
  for (auto& page : pages_) {
    page->texture = 0;
    page->dirty = true;
  }
}

void GlyphAtlas::release_textures() {
  for (auto& page : pages_) {
    if (page->texture && host_.release) host_.release(page->texture);
    page->texture = 0;
    page->dirty = true;
  }
}

void GlyphAtlas::clear() {
  release_textures();
  pages_.clear();
}

}  // namespace doc
