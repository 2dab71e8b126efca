#ifndef ORVEX_SDL_TEXT_TEXT_LAYOUT_H
#define ORVEX_SDL_TEXT_TEXT_LAYOUT_H

#include "orvex/sdl/text/font.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Renderer;

namespace orvex::sdl {

// The code points of UTF-8 text. A byte that starts no sequence, a
// sequence cut by the end of the text, and a lead byte whose continuation
// bytes are missing each give U+FFFD for one byte; overlong forms,
// surrogates and values past U+10FFFF pass as decoded. C3 28 gives U+FFFD
// U+0028; E2 82 at the end gives U+FFFD twice.
std::vector<std::uint32_t> code_points(std::string_view text);

// Breaks the text into lines no wider than max_width at px, at spaces
// (runs of them collapse) and line feeds (each ends a line, so blank lines
// stay). A word wider than max_width stands alone on its line.
std::vector<std::string> wrap_text(const Font& font, std::string_view text, int px, int max_width);

// The text, or when it is wider than max_width at px, its head and tail
// with "..." between: at least `keep` bytes of its start and as much of its
// end as fits, cut only between characters. `keep` past the text counts as
// its length; inside a character it takes the whole character.
std::string fit_text(const Font& font, std::string_view text, int px, int max_width, std::size_t keep);

// Draws the wrapped lines one line height apart from y down, each as
// Font::draw would; the height used.
int draw_wrapped(Font& font, SDL_Renderer* renderer, std::string_view text, int px, std::uint32_t colour, int x,
                 int y, int max_width, int alignment);

} // namespace orvex::sdl

#endif
