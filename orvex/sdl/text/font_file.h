#ifndef ORVEX_SDL_TEXT_FONT_FILE_H
#define ORVEX_SDL_TEXT_FONT_FILE_H

#include "orvex/sdl/text/font.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvex::sdl {

// Every byte of the file; empty when it cannot be read.
std::vector<std::uint8_t> read_bytes(const std::string& path);

// Loads the face from a file. An empty path, or a file that cannot be read,
// leaves the font without a face and gives false.
bool load_font_file(Font& font, const std::string& path);

} // namespace orvex::sdl

#endif
