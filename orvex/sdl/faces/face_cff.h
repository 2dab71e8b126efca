#ifndef ORVEX_SDL_FACES_FACE_CFF_H
#define ORVEX_SDL_FACES_FACE_CFF_H

#include "orvex/sdl/faces/face_bytes.h"

#include <stb_truetype.h>

namespace orvex::sdl::detail {

// Sets up the CFF outlines of the face whose "CFF " table is `table` the
// way stbtt_InitFont does, but on a buffer as long as the table rather than
// 512 MiB past its start, and only after the indexes it walks were found
// whole. `glyphs` becomes the number of charstrings. False for a table
// with no Type 2 charstrings, a CID-keyed one without an FDSelect, or a
// broken index.
bool set_up_cff(stbtt_fontinfo& info, const FaceBytes& bytes, ByteRange table, int& glyphs);

// Whether stb_truetype can run the glyph's charstring within a bounded
// number of steps: subroutines that call each other, ten deep, multiply a
// few bytes into more steps than a frame could ever wait for.
bool charstring_sound(const stbtt_fontinfo& info, int glyph);

} // namespace orvex::sdl::detail

#endif
