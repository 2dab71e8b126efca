#ifndef ORVEX_SDL_FACE_KERNING_H
#define ORVEX_SDL_FACE_KERNING_H

#include "orvex/sdl/font_impl.h"

namespace orvex::sdl::detail {

// The kerning between two glyphs in font units: the pair adjustments of
// "GPOS" (pair sets and class pairs, also behind extension lookups, with an
// X advance with or without its device offset), and the first "kern"
// subtable when GPOS has no value or 0. 0 for a glyph of -1, and wherever
// an offset or count leads outside its table.
int pair_kerning(const Font::Impl& face, int first, int second);

} // namespace orvex::sdl::detail

#endif
