#ifndef ORVEX_SDL_TEXT_SYSTEM_FONT_H
#define ORVEX_SDL_TEXT_SYSTEM_FONT_H

#include <string>

namespace orvex::sdl {

// An installed sans-serif face for a game that wants one (the kit itself
// draws with its embedded faces): the first of the usual DejaVu Sans,
// Liberation Sans and Noto Sans paths that names a regular file, links
// followed. Empty when none does.
std::string system_font();

} // namespace orvex::sdl

#endif
