#ifndef ORVEX_SDL_THEME_THEME_H
#define ORVEX_SDL_THEME_THEME_H

#include <SDL3/SDL_pixels.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::sdl {

// The look of the kit's two windows, the setup window and the in-game menu.
// A plain value: a default Theme holds the kit's own colours and names no
// file, so the embedded faces and sounds are used.
struct Theme {
    // Shown in the header bar; empty shows the game's name in capitals.
    std::string title;
    // The bold face (titles, buttons); empty: the embedded bold face.
    std::string title_font;
    // The medium face (body text); empty: title_font's file, else the
    // embedded medium face.
    std::string body_font;
    // PNG pictures: the logo at the left of the header bar, a backdrop over
    // the setup window's background, a header bar in place of its fill and
    // the setup window's buttons.
    std::string logo;
    std::string backdrop_art;
    std::string header_art;
    std::string button_art;
    // The corner size when button_art is drawn as a nine-grid; 0 or less
    // stretches the picture whole.
    std::int32_t button_art_corner = 0;

    SDL_Color background{0x0B, 0x0E, 0x13, 0xFF};
    SDL_Color header{0x11, 0x15, 0x1C, 0xFF};
    SDL_Color line{0x3C, 0x45, 0x52, 0xFF};
    SDL_Color panel{0x14, 0x19, 0x20, 0xFF};
    SDL_Color text_main{0xF4, 0xF5, 0xF7, 0xFF};
    SDL_Color text_dim{0xC3, 0xC9, 0xD2, 0xFF};
    SDL_Color accent{0xF2, 0xA5, 0x1F, 0xFF};
    SDL_Color button{0x20, 0x26, 0x2F, 0xFF};
    SDL_Color button_off{0x18, 0x1C, 0x22, 0xFF};
    SDL_Color button_line{0x4A, 0x53, 0x5F, 0xFF};
    SDL_Color button_text{0xE9, 0xEC, 0xF0, 0xFF};
    SDL_Color on_accent{0x14, 0x19, 0x20, 0xFF};
    SDL_Color result{0xDF, 0xE3, 0xE8, 0xFF};
    SDL_Color warning{0xFF, 0x96, 0x80, 0xFF};
    SDL_Color good{0x7F, 0xD6, 0x9A, 0xFF};
    // Translucent, over the game's frame behind the menu.
    SDL_Color veil{0x05, 0x08, 0x0C, 0xB8};
    SDL_Color selected{0x26, 0x2D, 0x37, 0xFF};
    SDL_Color box{0x10, 0x15, 0x1B, 0xFF};

    // WAV files; empty: the embedded click and hover sound.
    std::string click_sound;
    std::string hover_sound;
};

// The kit's look with the game's title and logo: every other part of the
// game's theme is dropped, so that every game shows the same windows. With
// `differences`, it is replaced by the parts the game set differently
// ("font", "art", "sounds", "colours", joined by ", "; empty when none),
// for the caller's log.
Theme kit_theme(const Theme& game, std::string* differences);

// The theme's colour by its place in the list above, counted from 0
// (background) to 17 (box); an index outside it gives transparent black.
SDL_Color theme_colour(const Theme& theme, int index);

// A colour as the text drawing takes it: R in the lowest byte, then G, B
// and A.
inline std::uint32_t colour_word(SDL_Color colour)
{
    return static_cast<std::uint32_t>(colour.r) | static_cast<std::uint32_t>(colour.g) << 8
           | static_cast<std::uint32_t>(colour.b) << 16 | static_cast<std::uint32_t>(colour.a) << 24;
}

// Adds name to the list when differs is set, after ", " when the list
// already holds something.
void note_difference(std::string& list, bool differs, std::string_view name);

} // namespace orvex::sdl

#endif
