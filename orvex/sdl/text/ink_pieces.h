#ifndef ORVEX_SDL_TEXT_INK_PIECES_H
#define ORVEX_SDL_TEXT_INK_PIECES_H

#include "orvex/sdl/text/font.h"

#include <cstdint>
#include <vector>

namespace orvex::sdl::detail {

// Rectangles of a coverage bitmap (one byte a pixel, rows of `width`) that
// hold every inked pixel once and few clear ones. Drawing only them, pixel
// for pixel, puts on a target what drawing the whole bitmap does (a clear
// pixel blends to nothing), and a software renderer, which blends every
// pixel it is given, then blends little more than the glyphs themselves.
//
// The bitmap is cut into runs of inked columns, joined where one draw costs
// less than two, and each of those into bands of rows as wide as their ink:
// a draw costs about as much as blending 32 pixels.
std::vector<InkPiece> ink_pieces(const std::vector<std::uint8_t>& coverage, int width, int height);

} // namespace orvex::sdl::detail

#endif
