/*
 * Renders a line of text into an SDL texture and caches it on the face by text and px. Glyphs are
 * laid out with kerning and rasterised with stb_truetype into a one-byte coverage bitmap. That
 * bitmap becomes a white texture whose alpha is the coverage, and it is also split into ink
 * pieces. The cache pairs a map with a most-recent-first list of keys; each entry stores its list
 * iterator, so a hit moves to the front without a search, and the back key is evicted once 256
 * texts are held.
 */
#include "orvex/sdl/faces/face_glyphs.h"
#include "orvex/sdl/faces/face_kerning.h"
#include "orvex/sdl/faces/face_outlines.h"
#include "orvex/sdl/text/font_impl.h"
#include "orvex/sdl/text/ink_pieces.h"
#include "orvex/sdl/text/text_layout.h"

#include <SDL3/SDL_render.h>
#include <SDL3/SDL_surface.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvex::sdl {

namespace {

// Most texts the cache holds.
constexpr std::size_t cache_size = 256;
// The largest text bitmap made. A hostile face can ask for any size; past
// these a text is not drawn, and is not rasterised again on every frame.
constexpr int largest_side = 16384;
constexpr long largest_area = 1L << 22;

// One glyph of a line with where its pen stood.
struct PlacedGlyph {
    int glyph = -1;
    float pen = 0.0f;
};

// The line's glyphs at pen positions from x = 1, and the pen's whole
// advance.
float lay_out(const Font::Impl& face, const std::vector<std::uint32_t>& points, float k,
              std::vector<PlacedGlyph>& placed)
{
    float advance = 0.0f;
    // The pen starts at 1, so ink reaching one pixel left of the first origin still lands in the
    // bitmap. The returned advance leaves out that start, and the caller adds 2 for margins.
    float pen = 1.0f;
    int previous = -1;
    placed.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const int glyph = detail::glyph_of(face, points[i]);
        // Kerning applies only between a pair, never before the first glyph, and moves both the
        // pen and the total.
        if (i > 0) {
            const float kerning = static_cast<float>(detail::pair_kerning(face, previous, glyph)) * k;
            advance += kerning;
            pen += kerning;
        }
        placed.push_back({glyph, pen});
        const float step = static_cast<float>(detail::advance_of(face, glyph)) * k;
        advance += step;
        pen += step;
        previous = glyph;
    }
    return advance;
}

// Rasterises one glyph at scale k with its pen at `pen` on the baseline,
// clipped to the bitmap: ink left of the first pen, above the ascent or
// below the descent is cut off, the rest of the glyph kept.
void add_glyph(Font::Impl& face, const PlacedGlyph& placed, float k, int baseline, int width, int height,
               std::vector<std::uint8_t>& bitmap, std::vector<std::uint8_t>& scratch)
{
    if (!detail::outline_sound(face, placed.glyph)) {
        return;
    }
    // The whole part places the bitmap, and the fraction is passed as a subpixel shift: a pen of
    // 12.4 gives column 12 and a shift of 0.4.
    const float whole = std::floor(placed.pen);
    const float shift = placed.pen - whole;
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&face.info, placed.glyph, k, k, shift, 0.0f, &x0, &y0, &x1, &y1);
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    // The box is held in long so that a far-off glyph cannot overflow int before clipping.
    const long left = static_cast<long>(whole) + x0;
    const long top = static_cast<long>(baseline) + y0;
    const long clip_left = std::max(left, 0L);
    const long clip_top = std::max(top, 0L);
    const long clip_right = std::min(left + (x1 - x0), static_cast<long>(width));
    const long clip_bottom = std::min(top + (y1 - y0), static_cast<long>(height));
    if (clip_left >= clip_right || clip_top >= clip_bottom) {
        return;
    }
    const int w = static_cast<int>(clip_right - clip_left);
    const int h = static_cast<int>(clip_bottom - clip_top);
    // scratch is reused across glyphs, sized to this glyph's clipped box and zeroed.
    scratch.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    stbtt_vertex* vertices = nullptr;
    const int count = stbtt_GetGlyphShape(&face.info, placed.glyph, &vertices);
    stbtt__bitmap target{w, h, w, scratch.data()};
    // What stbtt_MakeGlyphBitmapSubpixel does, for the part of the box
    // inside the bitmap: the same scale, shift and flatness.
    stbtt_Rasterize(&target, 0.35f, vertices, count, k, k, shift, 0.0f, x0 + static_cast<int>(clip_left - left),
                    y0 + static_cast<int>(clip_top - top), 1, nullptr);
    stbtt_FreeShape(&face.info, vertices);
    // Glyphs are summed into the line's bitmap and capped at 255, so overlapping ink from close
    // pairs cannot wrap around.
    for (int row = 0; row < h; ++row) {
        std::uint8_t* out = &bitmap[static_cast<std::size_t>(clip_top + row) * static_cast<std::size_t>(width)
                                    + static_cast<std::size_t>(clip_left)];
        const std::uint8_t* in = &scratch[static_cast<std::size_t>(row) * static_cast<std::size_t>(w)];
        for (int column = 0; column < w; ++column) {
            out[column] = static_cast<std::uint8_t>(std::min(255, out[column] + in[column]));
        }
    }
}

SDL_Texture* make_texture(SDL_Renderer* renderer, const std::vector<std::uint8_t>& coverage, int width, int height)
{
    SDL_Surface* surface = SDL_CreateSurface(width, height, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        return nullptr;
    }
    for (int row = 0; row < height; ++row) {
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels)
                                                     + static_cast<std::ptrdiff_t>(row) * surface->pitch);
        const std::uint8_t* in = &coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(width)];
        for (int column = 0; column < width; ++column) {
            // The cache key holds no colour, so each pixel is white with its coverage as alpha.
            out[column] = static_cast<std::uint32_t>(in[column]) << 24 | 0xFFFFFFu;
        }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    // The surface only stages the pixels; it is freed whether or not the texture was made.
    SDL_DestroySurface(surface);
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_LINEAR);
    }
    return texture;
}

// The widest texture the renderer takes, or the layer's own limit.
int widest_texture(SDL_Renderer* renderer)
{
    const Sint64 most = SDL_GetNumberProperty(SDL_GetRendererProperties(renderer),
                                              SDL_PROP_RENDERER_MAX_TEXTURE_SIZE_NUMBER, largest_side);
    return most > 0 && most < largest_side ? static_cast<int>(most) : largest_side;
}

} // namespace

TextTexture* Font::Impl::texture(SDL_Renderer* target, const std::string& text, int px)
{
    // A cached texture belongs to the old renderer, so a new target empties the cache first.
    if (target != renderer) {
        drop_textures();
        renderer = target;
    }
    const auto cached = textures.find(TextKeyOrder::View{text, px});
    if (cached != textures.end()) {
        // Moves the hit's key to the front of the list through the stored iterator, without
        // copying it.
        recent.splice(recent.begin(), recent, cached->second.place);
        return &cached->second;
    }
    // k turns font units into physical pixels: px 20, scale 2 and 2048 units per em give 40 /
    // 2048, about 0.0195.
    const float k = static_cast<float>(px) * scale / static_cast<float>(checks.units_per_em);
    std::vector<PlacedGlyph> placed;
    const float advance = lay_out(*this, code_points(text), k, placed);
    // One pixel of margin on each side of the advance, and at least 1, so an empty text still gets
    // a 1x1 texture.
    const long wide = std::max(1L, static_cast<long>(detail::ceil_int(advance)) + 2);
    const int baseline = detail::ceil_int(static_cast<float>(ascent) * k);
    // Rows run from the top down to the baseline and then down to the depth below it (descent
    // negated), plus one row.
    const long high = std::max(1L, static_cast<long>(baseline) + detail::ceil_int(static_cast<float>(-descent) * k) + 1);
    const long widest = widest_texture(target);
    // An oversized text is neither rasterised nor cached; each later call repeats only the layout
    // before returning null here.
    if (wide > widest || high > widest || wide * high > largest_area) {
        return nullptr;
    }
    const int width = static_cast<int>(wide);
    const int height = static_cast<int>(high);
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    std::vector<std::uint8_t> scratch;
    for (const PlacedGlyph& glyph : placed) {
        add_glyph(*this, glyph, k, baseline, width, height, coverage, scratch);
    }
    SDL_Texture* made = make_texture(target, coverage, width, height);
    // A failed texture leaves nothing in the cache.
    if (!made) {
        return nullptr;
    }
    TextTexture entry{made, width, height, {}, detail::ink_pieces(coverage, width, height)};
    // Evicts the least recent entry, texture included, before inserting, so the cache never holds
    // more than cache_size texts.
    if (textures.size() >= cache_size) {
        const auto oldest = textures.find(TextKeyOrder::view(recent.back()));
        SDL_DestroyTexture(oldest->second.texture);
        textures.erase(oldest);
        recent.pop_back();
    }
    // place must point at the new front key before the entry is stored, so that later hits can
    // splice it; the map key is built from the list's copy of that key.
    recent.push_front(TextKey{text, px});
    entry.place = recent.begin();
    const auto inserted = textures.emplace(recent.front(), entry);
    return &inserted.first->second;
}

} // namespace orvex::sdl
