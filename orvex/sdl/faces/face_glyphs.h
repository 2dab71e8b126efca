#ifndef ORVEX_SDL_FACES_FACE_GLYPHS_H
#define ORVEX_SDL_FACES_FACE_GLYPHS_H

#include "orvex/sdl/faces/face_checks.h"
#include "orvex/sdl/text/font_impl.h"

#include <cstdint>
#include <vector>

namespace orvex::sdl::detail {

// Checks the chosen character subtable at `subtable` (an offset into the
// bytes) against the "cmap" table that holds it. A format 4 map whose
// search fields disagree with its segment count gets the only sound ones
// written into `bytes`, since stb_truetype's search trusts them.
CharacterMap check_character_map(std::vector<std::uint8_t>& bytes, ByteRange cmap, std::size_t subtable);

// The glyph of a code point: the map's answer, or 0 when the map has
// none or names a glyph the face does not hold; -1 when the face holds no
// glyph at all.
int glyph_of(const Font::Impl& face, std::uint32_t code_point);

// The glyph's advance in font units; 0 for -1.
int advance_of(const Font::Impl& face, int glyph);

} // namespace orvex::sdl::detail

#endif
