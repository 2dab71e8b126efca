#include "orvex/sdl/paint.h"
#include "orvex/sdl/text/text_layout.h"
#include "orvex/setup/screen/screen.h"
#include "orvex/setup/draw/screen_drawing.h"
#include "orvex/setup/window/window_sizes.h"

#include <SDL3/SDL_render.h>

#include <algorithm>

namespace orvex::sdl {

namespace {

// The picture scaled to cover the whole window, its shape kept, centred.
void draw_cover(SDL_Renderer* renderer, SDL_Texture* picture, int width, int height)
{
    float w = 0;
    float h = 0;
    if (!SDL_GetTextureSize(picture, &w, &h) || w <= 0 || h <= 0) {
        return;
    }
    const float k = std::max(static_cast<float>(width) / w, static_cast<float>(height) / h);
    const SDL_FRect place{(static_cast<float>(width) - w * k) / 2, (static_cast<float>(height) - h * k) / 2, w * k,
                          h * k};
    SDL_RenderTexture(renderer, picture, nullptr, &place);
}

} // namespace

void Screen::draw()
{
    if (renderer == nullptr) {
        return;
    }
    const int width = small_window ? kSmallWidth : kFullWidth;
    const int height = small_window ? kSmallHeight : kFullHeight;
    int pixel_width = 0;
    int pixel_height = 0;
    SDL_GetCurrentRenderOutputSize(renderer, &pixel_width, &pixel_height);
    // Text is rasterised for the output's pixels; an output smaller than
    // the logical size keeps it at 1.
    const float scale = std::max(1.0f, std::min(static_cast<float>(pixel_height) / static_cast<float>(height),
                                                static_cast<float>(pixel_width) / static_cast<float>(width)));
    bold.set_scale(scale);
    medium.set_scale(scale);

    // SDL works out where the letterbox goes whenever the logical size or
    // the window's size is set, but moves the drawing there only at the
    // next present or viewport change: without this the first frame (and
    // the first after a switch, and a shot of either) sits at the left or
    // top edge of a window wider or taller than the layout.
    SDL_SetRenderViewport(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    fill_rect(renderer, frect(0, 0, width, height), theme->background);
    if (backdrop != nullptr) {
        draw_cover(renderer, backdrop, width, height);
    }

    if (small_window) {
        draw_header(kSmallWidth, 56, 32, 22);
        if (state == State::needs_ask && !needs_asking && !work) {
            detail::draw_needs_question(*this);
        } else {
            draw_progress(24, 86, 552, true);
        }
    } else {
        draw_header(kFullWidth, 72, 44, 28);
        detail::draw_side_bar(*this);
        switch (state) {
        case State::files:
        case State::asking:
            detail::draw_files_screen(*this);
            break;
        case State::confirm:
            detail::draw_confirm_screen(*this);
            break;
        case State::work:
            detail::draw_work_screen(*this);
            break;
        case State::needs_ask:
        case State::needs:
            detail::draw_needs_screen(*this);
            break;
        }
    }
    detail::draw_buttons(*this);
    detail::draw_picker_note(*this, width, height);
}

namespace detail {

void draw_text(const Screen& screen, Font& font, const std::string& text, int px, SDL_Color colour, int x, int y,
               int alignment)
{
    font.draw(screen.renderer, text, px, colour_word(colour), x, y, alignment);
}

void draw_status(Screen& screen, int px, int x, int y, int width)
{
    if (screen.status.empty()) {
        return;
    }
    const SDL_Color colour = screen.status_good ? screen.theme->result : screen.theme->warning;
    draw_wrapped(screen.medium, screen.renderer, screen.status, px, colour_word(colour), x, y, width, -1);
}

void draw_side_bar(Screen& screen)
{
    SDL_Renderer* renderer = screen.renderer;
    const Theme& theme = *screen.theme;
    fill_rect(renderer, frect(0, 73, 180, 467), theme.header);
    fill_rect(renderer, frect(0, 85, 180, 40), theme.selected);
    fill_rect(renderer, frect(0, 85, 3, 40), theme.accent);
    fill_rect(renderer, frect(180, 73, 1, 467), theme.line);
    draw_text(screen, screen.bold, "GAME FILES", 16, theme.text_main, 20, 105);
}

void draw_picker_note(Screen& screen, int width, int height)
{
    if (!screen.pick_open_needed) {
        return;
    }
    const Theme& theme = *screen.theme;
    const SDL_FRect box = frect(width / 2 - 150, height - 42, 300, 30);
    fill_rect(screen.renderer, box, theme.panel);
    outline_rect(screen.renderer, box, theme.accent);
    draw_text(screen, screen.medium, screen.want_folder ? "Opening the folder picker..." : "Opening the file picker...",
              14, theme.accent, width / 2, height - 27, 0);
}

} // namespace detail

} // namespace orvex::sdl
