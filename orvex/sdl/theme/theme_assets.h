#ifndef ORVEX_SDL_THEME_THEME_ASSETS_H
#define ORVEX_SDL_THEME_THEME_ASSETS_H

#include "orvex/sdl/theme/theme.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvex::sdl {

// The whole file at path when it can be read and holds at least one byte;
// otherwise (an empty path, a missing, unreadable or empty file, a folder)
// a copy of the count bytes at fallback.
std::vector<std::uint8_t> asset_bytes(const std::string& path, const std::uint8_t* fallback, std::size_t count);

// The theme's bold face (medium false) or medium face (true): title_font
// for bold; body_font for medium, else title_font, so one named face serves
// both. The embedded face when the file gives nothing.
std::vector<std::uint8_t> theme_font(const Theme& theme, bool medium);

// The theme's click sound (hover false) or hover sound (true), else the
// embedded one.
std::vector<std::uint8_t> theme_sound(const Theme& theme, bool hover);

} // namespace orvex::sdl

#endif
