#ifndef ORVEX_SDL_THEME_EMBEDDED_DATA_H
#define ORVEX_SDL_THEME_EMBEDDED_DATA_H

#include <cstdint>
#include <span>

// The kit's own faces and sounds, part of the program: what a theme uses
// when it names no file of its own. Defined in a source the build generates
// (cmake/embed_bytes.cmake).
namespace orvex::sdl {

// TrueType faces of a condensed sans-serif family, bold and medium weight.
std::span<const std::uint8_t> bold_font_data();
std::span<const std::uint8_t> medium_font_data();
// WAV files, 16-bit mono PCM at 44,100 Hz: the click when something is
// pressed, and the hover sound when the focus moves.
std::span<const std::uint8_t> click_sound_data();
std::span<const std::uint8_t> hover_sound_data();

} // namespace orvex::sdl

#endif
