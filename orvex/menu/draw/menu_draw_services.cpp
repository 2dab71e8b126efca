// The small drawing functions every part of the menu draws with. Positions
// are design units; each function shifts them by the margins, so that the
// 1280 x 720 area sits in the middle of the window.
#include "orvex/menu/menu_impl.h"
#include "orvex/sdl/text/text_layout.h"

#include <cmath>

namespace orvex::sdl {

// The theme colour at index, packed into one word; fill_rect reads red from the low byte and alpha
// from the top byte.
std::uint32_t GameMenu::Impl::colour(int index) const
{
    return colour_word(theme_colour(theme, index));
}

void GameMenu::Impl::add_button(int id, const std::string& label, int group, bool primary, float x, float y, float w,
                                float h)
{
    // Recorded even with drawing off, so a layout pass still fills the button list.
    buttons.push_back(MenuButton{id, x, y, w, h, label, group, primary});
}

// Width is the text at 17 plus 36 and height 44; the right edge is returned so callers can place
// the next button after it.
float GameMenu::Impl::secondary_button(int id, const std::string& label, float x, float y)
{
    const float w = static_cast<float>(title_font.width(label, 17) + 36);
    add_button(id, label, 1, false, x, y, w, 44);
    return x + w;
}

float GameMenu::Impl::primary_button(int id, const std::string& label, float x, float y)
{
    // The primary style is larger: text at 19 plus 48, and 48 tall.
    const float w = static_cast<float>(title_font.width(label, 19) + 48);
    add_button(id, label, 1, true, x, y, w, 48);
    return x + w;
}

void GameMenu::Impl::draw_text(Font& font, const std::string& text, int size, std::uint32_t colour_value, float x,
                               float y, int alignment)
{
    if (!drawing || renderer == nullptr) {
        return;
    }
    // The margins are in window units, and dividing by scale turns them into design units.
    // Example: offset_y 60 at scale 1.5 shifts by 40. A zero scale means no shift.
    const float shift_x = scale > 0 ? offset_x / scale : 0;
    const float shift_y = scale > 0 ? offset_y / scale : 0;
    font.draw(renderer, text, size, colour_value, static_cast<int>(std::lround(x + shift_x)),
              static_cast<int>(std::lround(y + shift_y)), alignment);
}

void GameMenu::Impl::text_line(Font& font, const std::string& text, int size, std::uint32_t colour_value, float x,
                               float y)
{
    draw_text(font, text, size, colour_value, x, y, -1);
}

// Returns the wrapped height even when not drawing, so pages can stack blocks during a layout
// pass; empty text takes no height. Line i is centred at y + (i + 0.5) line heights.
float GameMenu::Impl::paragraph(Font& font, const std::string& text, int size, std::uint32_t colour_value, float x,
                                float y, float width)
{
    if (text.empty()) {
        return 0;
    }
    const std::vector<std::string> lines = wrap_text(font, text, size, static_cast<int>(width));
    const float line_height = static_cast<float>(font.line_height(size));
    if (drawing) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            draw_text(font, lines[i], size, colour_value, x, y + (static_cast<float>(i) + 0.5f) * line_height, -1);
        }
    }
    return static_cast<float>(lines.size()) * line_height;
}

float GameMenu::Impl::paragraph16(Font& font, const std::string& text, std::uint32_t colour_value, float x, float y,
                                  float width)
{
    return paragraph(font, text, 16, colour_value, x, y, width);
}

float GameMenu::Impl::paragraph17(Font& font, const std::string& text, std::uint32_t colour_value, float x, float y,
                                  float width)
{
    return paragraph(font, text, 17, colour_value, x, y, width);
}

void GameMenu::Impl::fill_rect(SDL_FRect rect, std::uint32_t colour_value)
{
    if (!drawing || renderer == nullptr) {
        return;
    }
    // Red is the low byte, alpha the top byte of the colour word.
    const std::uint32_t alpha = (colour_value >> 24) & 0xFF;
    SDL_SetRenderDrawColor(renderer, colour_value & 0xFF, (colour_value >> 8) & 0xFF, (colour_value >> 16) & 0xFF,
                           alpha);
    // An opaque colour blends to itself: filled without blending, it is the
    // same picture, drawn many times faster by the software renderer.
    SDL_SetRenderDrawBlendMode(renderer, alpha == 0xFF ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // A zero scale, before the first layout, leaves the rectangle unshifted.
    if (scale > 0) {
        rect.x += offset_x / scale;
        rect.y += offset_y / scale;
    }
    SDL_RenderFillRect(renderer, &rect);
}

void GameMenu::Impl::outline_rect(SDL_FRect rect, std::uint32_t colour_value)
{
    if (!drawing) {
        return;
    }
    // Four one-unit strips lying inside the rectangle's edges, so the outline never widens the
    // rectangle.
    fill_rect({rect.x, rect.y, rect.w, 1}, colour_value);
    fill_rect({rect.x, rect.y + rect.h - 1, rect.w, 1}, colour_value);
    fill_rect({rect.x, rect.y, 1, rect.h}, colour_value);
    fill_rect({rect.x + rect.w - 1, rect.y, 1, rect.h}, colour_value);
}

} // namespace orvex::sdl
