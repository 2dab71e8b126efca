/*
 * Implements Font: load copies the face bytes and hands them to set_up_face, width walks code
 * points through glyph_of, pair_kerning and advance_of, and draw takes a cached texture from
 * Impl::texture and places it. Cached textures belong to the renderer they were made on and to one
 * scale, so load, clear and any scale change drop the whole cache.
 */
#include "orvex/sdl/text/font.h"

#include "orvex/sdl/faces/face_glyphs.h"
#include "orvex/sdl/faces/face_kerning.h"
#include "orvex/sdl/faces/face_setup.h"
#include "orvex/sdl/text/font_impl.h"
#include "orvex/sdl/text/text_layout.h"

#include <SDL3/SDL_render.h>

#include <cmath>
#include <vector>

namespace orvex::sdl {

namespace {

// Whether a texture drawn at its size divided by `scale` lands one texel
// on one pixel of the target: then filtering plays no part.
bool pixel_for_pixel(SDL_Renderer* renderer, float scale)
{
    float x = 0.0f;
    float y = 0.0f;
    SDL_RendererLogicalPresentation mode = SDL_LOGICAL_PRESENTATION_DISABLED;
    // The scale must match exactly on both axes, and no logical presentation may be active, since
    // that would scale the output once more.
    return SDL_GetRenderScale(renderer, &x, &y) && x == scale && y == scale
           && SDL_GetRenderLogicalPresentation(renderer, nullptr, nullptr, &mode)
           && mode == SDL_LOGICAL_PRESENTATION_DISABLED;
}

} // namespace

Font::Font() : impl(std::make_unique<Impl>()) {}

Font::~Font()
{
    impl->drop_textures();
}

void Font::Impl::drop_textures()
{
    for (auto& entry : textures) {
        SDL_DestroyTexture(entry.second.texture);
    }
    textures.clear();
    recent.clear();
}

bool Font::load(const std::uint8_t* bytes, std::size_t count)
{
    // loaded stays false until set_up_face succeeds, so a failed load leaves the Font measuring as
    // if nothing were loaded.
    loaded = false;
    impl->drop_textures();
    // A copy first: the bytes may be the face's own.
    std::vector<std::uint8_t> copy;
    if (bytes && count > 0 && count <= detail::largest_face_bytes) {
        copy.assign(bytes, bytes + count);
    }
    impl->bytes = std::move(copy);
    loaded = detail::set_up_face(*impl);
    return loaded;
}

void Font::clear()
{
    impl->drop_textures();
    impl->renderer = nullptr;
}

void Font::set_scale(float scale)
{
    // The negated test also turns away NaN. Changes under 0.001 keep the cache, so a scale that
    // wavers slightly between frames does not render every line again.
    if (!(scale > 0.0f) || std::fabs(scale - impl->scale) < 0.001f) {
        return;
    }
    impl->scale = scale;
    impl->drop_textures();
}

int Font::line_height(int px) const
{
    if (!loaded) {
        return px;
    }
    // Font units to pixels: with 1000 units per em, ascent 800, descent -200, gap 0 and px 16, the
    // height is 16 / 1000 × 1000 = 16.
    const float height = static_cast<float>(px) / static_cast<float>(impl->checks.units_per_em)
                         * static_cast<float>(impl->ascent - impl->descent + impl->line_gap);
    return detail::ceil_int(height);
}

int Font::width(std::string_view text, int px) const
{
    if (!loaded) {
        return 0;
    }
    // k turns font units into physical pixels at this scale; the sum goes back to logical pixels
    // by one division at the end and is then rounded up.
    const float k = static_cast<float>(px) * impl->scale / static_cast<float>(impl->checks.units_per_em);
    const std::vector<std::uint32_t> points = code_points(text);
    float sum = 0.0f;
    int previous = -1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const int glyph = detail::glyph_of(*impl, points[i]);
        // Kerning sits between a glyph and the one before it, so the first glyph takes none.
        if (i > 0) {
            sum += static_cast<float>(detail::pair_kerning(*impl, previous, glyph)) * k;
        }
        sum += static_cast<float>(detail::advance_of(*impl, glyph)) * k;
        previous = glyph;
    }
    return detail::ceil_int(sum / impl->scale);
}

void Font::draw(SDL_Renderer* renderer, const std::string& text, int px, std::uint32_t colour, int x, int y,
                int alignment)
{
    if (!loaded || text.empty()) {
        return;
    }
    const TextTexture* made = impl->texture(renderer, text, px);
    if (!made) {
        return;
    }
    const float scale = impl->scale;
    const float lw = static_cast<float>(made->w) / scale;
    const float lh = static_cast<float>(made->h) / scale;
    // The line's middle lies half of ascent minus descent below the top: with 1000 units per em,
    // ascent 800, descent -200 and px 20, top = y - 10.
    const float top = static_cast<float>(y)
                      - static_cast<float>(px) / static_cast<float>(impl->checks.units_per_em)
                            * static_cast<float>(impl->ascent - impl->descent) * 0.5f;
    float left = static_cast<float>(x);
    if (alignment == 0) {
        left -= lw / 2.0f;
    } else if (alignment > 0) {
        left -= lw;
    }
    // Snapping the corner to whole physical pixels puts texels on pixel boundaries, which the
    // pixel-for-pixel path needs.
    const SDL_FRect target{std::round(left * scale) / scale, std::round(top * scale) / scale, lw, lh};
    // Colour and alpha are applied as modulation at draw time, so one cached texture serves every
    // colour of the same text and size.
    SDL_SetTextureColorMod(made->texture, colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    SDL_SetTextureAlphaMod(made->texture, (colour >> 24) & 0xFF);
    if (!pixel_for_pixel(renderer, scale)) {
        SDL_RenderTexture(renderer, made->texture, nullptr, &target);
        return;
    }
    // Pixel for pixel, the inked parts alone draw the same, with less to
    // blend: each where it lies in the whole texture.
    for (const InkPiece& piece : made->ink) {
        const SDL_FRect source{static_cast<float>(piece.x), static_cast<float>(piece.y), static_cast<float>(piece.w),
                               static_cast<float>(piece.h)};
        const SDL_FRect place{target.x + source.x / scale, target.y + source.y / scale, source.w / scale,
                              source.h / scale};
        SDL_RenderTexture(renderer, made->texture, &source, &place);
    }
}

} // namespace orvex::sdl
