#ifndef ORVEX_SDL_FACES_FACE_OUTLINES_H
#define ORVEX_SDL_FACES_FACE_OUTLINES_H

#include "orvex/sdl/text/font_impl.h"

namespace orvex::sdl::detail {

// Whether stb_truetype may read the glyph's outline: a "glyf" outline lies
// inside its "loca" range and that inside "glyf", with its contours,
// instructions, flags and coordinates all inside it; a composite's parts
// are sound, form no cycle and stay within a bounded tree; a charstring
// runs within a bounded number of steps. Checked once per glyph; a glyph
// that is not sound is drawn as nothing.
bool outline_sound(Font::Impl& face, int glyph);

} // namespace orvex::sdl::detail

#endif
