/*
 * Sizes and places the setup window for its two modes, small and full, and keeps the renderer's
 * logical size matched to the layout of the mode in use. The small mode has a fixed size and is
 * not resizable. The full mode takes the options' size, raised to at least 640 by 360.
 */
#include "orvex/setup/screen/screen.h"
#include "orvex/setup/window/window_sizes.h"

#include <SDL3/SDL_render.h>
#include <SDL3/SDL_video.h>

#include <algorithm>

namespace orvex::sdl {

namespace {

// The least size of the full window.
constexpr int kLeastWidth = 640;
constexpr int kLeastHeight = 360;

} // namespace

void Screen::window_size(int* width, int* height) const
{
    if (small_window) {
        *width = kSmallWidth;
        *height = kSmallHeight;
        return;
    }
    *width = std::max(options.width, kLeastWidth);
    *height = std::max(options.height, kLeastHeight);
}

void Screen::set_window()
{
    if (window == nullptr) {
        return;
    }
    int width = 0;
    int height = 0;
    window_size(&width, &height);
    SDL_SetWindowResizable(window, !small_window);
    SDL_SetWindowSize(window, width, height);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    if (renderer != nullptr) {
        // Drawing happens in the layout size and is scaled with letterbox bars. For example, a
        // 1280 by 720 full window shows the 960 by 540 layout at 4/3 scale.
        SDL_SetRenderLogicalPresentation(renderer, small_window ? kSmallWidth : kFullWidth,
                                         small_window ? kSmallHeight : kFullHeight,
                                         SDL_LOGICAL_PRESENTATION_LETTERBOX);
    }
    log("window %s", small_window ? "small" : "full");
}

} // namespace orvex::sdl
