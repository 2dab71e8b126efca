// The corner note's picture: a small box at the bottom left of the window,
// in window coordinates rather than the menu's design area, faded by
// scaling the alpha of its pixels alone.
#include "orvex/menu/draw/menu_colours.h"
#include "orvex/menu/menu_impl.h"
#include "orvex/sdl/paint.h"
#include "orvex/sdl/text/text_layout.h"
#include "orvex/text/version_text.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace orvex::sdl {

namespace {

// The box's fill, over the game's frame: it is drawn without blending, so
// these are the canvas's bytes.
constexpr SDL_Color kCornerFill{8, 11, 16, 158};
// The outline keeps the accent colour's red, green and blue, at this alpha.
constexpr Uint8 kOutlineAlpha = 115;

// Rounds a centre line to the nearest whole pixel, halves away from zero, for the font's y.
int middle(float y)
{
    return static_cast<int>(std::lround(y));
}

} // namespace

// Draws the corner note in window units and returns its box, which draw_corner uses to limit the
// fade. An update notice takes the place of the start note whenever both are set.
SDL_FRect GameMenu::Impl::draw_corner_box()
{
    const bool start_note = start_note_shown && !notice_shown;
    const std::uint32_t accent = colour(menu_colours::accent_colour);
    SDL_Color outline = theme_colour(theme, menu_colours::accent_colour);
    outline.a = kOutlineAlpha;
    // The fill replaces the canvas bytes, so the box is the same over any game frame; only the
    // outline is blended.
    const auto frame_box = [&](const SDL_FRect& box) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, kCornerFill.r, kCornerFill.g, kCornerFill.b, kCornerFill.a);
        SDL_RenderFillRect(renderer, &box);
        // Blended over the fill.
        orvex::sdl::outline_rect(renderer, box, outline);
    };

    if (start_note) {
        // 68 is the text's 34-unit left start taken twice, so the box fits with margins; the width
        // is capped at 640. Example: a 500-wide window wraps at 432.
        const int wrap_width = static_cast<int>(std::min(window_w - 68.0f, 640.0f));
        const std::vector<std::string> lines = wrap_text(body_font, start_note_text, 17, wrap_width);
        const int line_height = body_font.line_height(17);
        int widest = 0;
        for (const std::string& line : lines) {
            widest = std::max(widest, body_font.width(line, 17));
        }
        // Ten units above and below the lines. Example: 3 lines of 22 give 86, so the box's top is
        // window_h - 102.
        const float height = static_cast<float>(lines.size()) * static_cast<float>(line_height) + 20.0f;
        // Text starts at 34, 14 inside the box's left edge at 20, and the extra 28 leaves the same
        // 14 on the right.
        const SDL_FRect box{20.0f, window_h - 16.0f - height, 28.0f + static_cast<float>(widest), height};
        frame_box(box);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const float y = box.y + 10.0f + (static_cast<float>(i) + 0.5f) * static_cast<float>(line_height);
            body_font.draw(renderer, lines[i], 17, colour(menu_colours::main_text), 34, middle(y), -1);
        }
        return box;
    }

    // Without a notice the note is the hot key hint; an unfinished update is named before an
    // available one.
    std::string title = "SETUP";
    std::string second = GameMenu::hotkey_label();
    if (notice_shown && !unfinished_version.empty()) {
        title = "UPDATE DIDN'T FINISH";
        second = std::string("press ") + GameMenu::hotkey_label();
    } else if (notice_shown) {
        title = "UPDATE AVAILABLE";
        second = orvex::version_in_tag(known_update.tag) + " \xC2\xB7 press " + GameMenu::hotkey_label();
    }
    const int title_width = title_font.width(title, 21);
    const int second_width = body_font.width(second, 21);
    // 14 padding, the title, an 11 gap, the second text, then 14 padding, in a 39-tall box whose
    // centre is at 19.5.
    const SDL_FRect box{20.0f, window_h - 16.0f - 39.0f, static_cast<float>(14 + title_width + 11 + second_width + 14),
                        39.0f};
    frame_box(box);
    title_font.draw(renderer, title, 21, accent, 34, middle(box.y + 19.5f), -1);
    body_font.draw(renderer, second, 21, colour(menu_colours::dim_text), 34 + title_width + 11,
                   middle(box.y + 19.5f), -1);
    return box;
}

void GameMenu::Impl::draw_corner()
{
    if (renderer == nullptr || canvas_surface == nullptr) {
        return;
    }
    // Render scale from window units to pixels. Example: 2560 pixels for a 1280-wide window gives
    // 2, and the fonts are scaled to match.
    const float s = window_w > 0 ? static_cast<float>(pixel_w) / window_w : 1.0f;
    title_font.set_scale(s);
    body_font.set_scale(s);
    SDL_SetRenderScale(renderer, s, s);
    // The whole canvas is cleared to transparent, so only the box covers the game's frame.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    const SDL_FRect box = draw_corner_box();
    // Flushes the drawing into the surface before its bytes are changed below.
    SDL_RenderPresent(renderer);
    // At full alpha nothing needs fading.
    if (corner_alpha == 255) {
        return;
    }
    // Only the box's pixels, and a pixel around them for the edges that
    // scaling smears, are faded.
    const auto span = [s](float start, float length, int limit, int& from, int& to) {
        from = std::max(0, static_cast<int>(std::floor(start * s)) - 1);
        to = std::min(limit, static_cast<int>(std::floor((start + length) * s)) + 2);
    };
    int row_from = 0;
    int row_to = 0;
    int column_from = 0;
    int column_to = 0;
    span(box.y, box.h, canvas_surface->h, row_from, row_to);
    span(box.x, box.w, canvas_surface->w, column_from, column_to);
    auto* pixels = static_cast<std::uint8_t*>(canvas_surface->pixels);
    for (int y = row_from; y < row_to; ++y) {
        std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * canvas_surface->pitch;
        for (int x = column_from; x < column_to; ++x) {
            // Byte 3 of each 4-byte pixel is alpha in this format; red, green and blue stay, so
            // the pixel is faded but keeps its colour.
            std::uint8_t& alpha = row[static_cast<std::ptrdiff_t>(x) * 4 + 3];
            // Rounded to nearest: alpha 158 at corner_alpha 128 gives (20224 + 127) / 255 = 79.
            alpha = static_cast<std::uint8_t>((static_cast<unsigned>(alpha) * corner_alpha + 127) / 255);
        }
    }
}

} // namespace orvex::sdl
