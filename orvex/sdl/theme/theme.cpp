/*
 * Backs the Theme helpers. A table of pointers to the eighteen colour members lets colours be read
 * by index and compared all at once. kit_theme builds a default Theme that carries over only the
 * game's title and logo, and can name which other parts the game had set.
 */
#include "orvex/sdl/theme/theme.h"

#include <array>

namespace orvex::sdl {

namespace {

using ColourField = SDL_Color Theme::*;

// The eighteen colours in the order the theme declares them.
constexpr std::array<ColourField, 18> colour_fields = {
    &Theme::background, &Theme::header,     &Theme::line,        &Theme::panel,       &Theme::text_main,
    &Theme::text_dim,   &Theme::accent,     &Theme::button,      &Theme::button_off,  &Theme::button_line,
    &Theme::button_text, &Theme::on_accent, &Theme::result,      &Theme::warning,     &Theme::good,
    &Theme::veil,       &Theme::selected,   &Theme::box,
};

bool same_colour(SDL_Color a, SDL_Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool colours_differ(const Theme& a, const Theme& b)
{
    // Returns at the first colour that differs; only whether any differs matters.
    for (const ColourField field : colour_fields) {
        if (!same_colour(a.*field, b.*field)) {
            return true;
        }
    }
    return false;
}

} // namespace

SDL_Color theme_colour(const Theme& theme, int index)
{
    if (index < 0 || index >= static_cast<int>(colour_fields.size())) {
        return SDL_Color{0, 0, 0, 0};
    }
    return theme.*colour_fields[static_cast<std::size_t>(index)];
}

Theme kit_theme(const Theme& game, std::string* differences)
{
    Theme kit;
    kit.title = game.title;
    kit.logo = game.logo;
    if (differences) {
        std::string list;
        // The call order fixes the order of the list: a game that sets title_font and click_sound
        // gives "font, sounds".
        note_difference(list, !game.title_font.empty() || !game.body_font.empty(), "font");
        note_difference(list, !game.backdrop_art.empty() || !game.header_art.empty() || !game.button_art.empty(),
                        "art");
        note_difference(list, !game.click_sound.empty() || !game.hover_sound.empty(), "sounds");
        // kit is still a default Theme here, so this compares the game's colours with the kit's
        // own.
        note_difference(list, colours_differ(game, kit), "colours");
        *differences = list;
    }
    return kit;
}

void note_difference(std::string& list, bool differs, std::string_view name)
{
    if (!differs) {
        return;
    }
    if (!list.empty()) {
        list += ", ";
    }
    list += name;
}

} // namespace orvex::sdl
