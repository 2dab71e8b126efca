/*
 * Keeps the menu's offscreen picture: a CPU surface the window's pixel size with a software
 * renderer drawing into it, rebuilt only when that pixel size changes, plus the logo texture made
 * on that renderer. lay_out then works out the scale and margins that fit the 1280 x 720 design
 * area into the window, and runs draw with drawing off so the buttons are placed without painting.
 * release_picture takes things down in order: the logo, the fonts' textures, the renderer, then
 * the surface.
 */
#include "orvex/menu/menu_impl.h"
#include "orvex/sdl/pictures/png_picture.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_video.h>

#include <algorithm>

namespace orvex::sdl {

// False with no window, a failed size query or any non-positive size. window_w and window_h keep
// the logical size for the layout, while pixel_w and pixel_h size the surface; the two differ when
// the display scales the window.
bool GameMenu::Impl::canvas()
{
    int pixels_wide = 0;
    int pixels_high = 0;
    int wide = 0;
    int high = 0;
    if (hooks.window == nullptr || !SDL_GetWindowSizeInPixels(hooks.window, &pixels_wide, &pixels_high)
        || !SDL_GetWindowSize(hooks.window, &wide, &high) || pixels_wide <= 0 || pixels_high <= 0 || wide <= 0
        || high <= 0) {
        return false;
    }
    window_w = static_cast<float>(wide);
    window_h = static_cast<float>(high);
    // The same pixel size keeps the surface, so repeated calls cost nothing, though window_w and
    // window_h above are still refreshed.
    if (canvas_surface != nullptr && pixels_wide == pixel_w && pixels_high == pixel_h) {
        return true;
    }
    // The old logo and renderer belong to the old surface, so they go before the new one is made;
    // dirty asks for a fresh picture.
    release_picture();
    dirty = true;
    pixel_w = pixels_wide;
    pixel_h = pixels_high;
    // The same byte order the game is told to expect in MenuFrame.
    canvas_surface = SDL_CreateSurface(pixel_w, pixel_h, SDL_PIXELFORMAT_ABGR8888);
    renderer = canvas_surface != nullptr ? SDL_CreateSoftwareRenderer(canvas_surface) : nullptr;
    if (canvas_surface == nullptr || renderer == nullptr) {
        log(std::string("menu: no picture: ") + SDL_GetError());
        // Everything is released, so canvas_surface stays null and the next lay_out tries again.
        release_picture();
        return false;
    }
    // The logo is optional: a failed load leaves it null, and draw then starts the title at 204
    // instead of 258.
    if (!theme.logo.empty()) {
        if (SDL_Surface* picture = load_png(theme.logo)) {
            logo = SDL_CreateTextureFromSurface(renderer, picture);
            SDL_DestroySurface(picture);
        }
    }
    return true;
}

void GameMenu::Impl::release_picture()
{
    SDL_DestroyTexture(logo);
    logo = nullptr;
    // The fonts' textures belong to the renderer that goes.
    title_font.clear();
    body_font.clear();
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    SDL_DestroySurface(canvas_surface);
    canvas_surface = nullptr;
}

void GameMenu::Impl::lay_out()
{
    if (canvas_surface == nullptr && !canvas()) {
        return;
    }
    // The smaller ratio keeps the whole design area visible; the other axis gets margins. Example:
    // 1920 x 1200 gives scale min(1.667, 1.5) = 1.5, offset_x 0, offset_y (1200 - 1080) / 2 = 60.
    scale = std::min(window_h / 720.0f, window_w / 1280.0f);
    offset_x = (window_w - 1280.0f * scale) / 2.0f;
    offset_y = (window_h - 720.0f * scale) / 2.0f;
    // With drawing off, draw only rebuilds the button list; the caller's flag is restored
    // afterwards.
    const bool was_drawing = drawing;
    drawing = false;
    draw();
    drawing = was_drawing;
}

} // namespace orvex::sdl
