#ifndef ORVEX_SDL_FACES_FACE_SETUP_H
#define ORVEX_SDL_FACES_FACE_SETUP_H

#include "orvex/sdl/text/font_impl.h"

namespace orvex::sdl::detail {

// The largest face file taken: stb_truetype keeps offsets in ints.
inline constexpr std::size_t largest_face_bytes = std::size_t{256} << 20;

// Sets up the face in impl.bytes in place of stbtt_InitFont: the
// collection's first face, the table directory, the required tables, the
// character map (Unicode, else a symbol map), the "hhea" metrics, and the
// checks that keep every later read inside the bytes. Fills impl.info,
// vhea, vmtx, ascent, descent, line_gap and checks; false when the bytes
// are no face this layer can use. May rewrite the search fields of a
// format 4 character map in impl.bytes to their only sound values.
bool set_up_face(Font::Impl& impl);

} // namespace orvex::sdl::detail

#endif
