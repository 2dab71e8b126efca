#ifndef ORVEX_SDL_FACES_FACE_KERNING_H
#define ORVEX_SDL_FACES_FACE_KERNING_H

#include "orvex/sdl/text/font_impl.h"

#include <cstddef>
#include <vector>

namespace orvex::sdl::detail {

// Pair adjustments past this many are not looked at: each kerned pair
// looks through them in turn, and a hostile face could list a lookup
// thousands of times.
inline constexpr std::size_t most_pair_subtables = 256;

// The pair-adjustment subtables of "GPOS" (offsets into the table, through
// extension lookups), in the order the lookups list them; none when GPOS's
// version is not 1.0 or 1.1. A list that leads outside the table ends
// there.
std::vector<std::size_t> pair_subtables(const FaceBytes& bytes, ByteRange gpos);

// The kerning between two glyphs in font units: the pair adjustments of
// "GPOS" (pair sets and class pairs, also behind extension lookups, with an
// X advance with or without its device offset), and the first "kern"
// subtable when GPOS has no value or 0. 0 for a glyph of -1, and wherever
// an offset or count leads outside its table.
int pair_kerning(const Font::Impl& face, int first, int second);

} // namespace orvex::sdl::detail

#endif
