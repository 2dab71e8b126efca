#ifndef ORVEX_SDL_PNG_PICTURE_H
#define ORVEX_SDL_PNG_PICTURE_H

#include <string>

struct SDL_Surface;

namespace orvex::sdl {

// The widest and tallest picture decoded. A PNG header may declare any size
// up to 2^31 a side: a file of a few hundred bytes could otherwise ask for
// gigabytes and stall or end the program.
inline constexpr int largest_picture_side = 16384;

// Decodes a PNG file of any colour type, bit depth and interlacing into a
// new surface of SDL_PIXELFORMAT_ABGR8888 (bytes R, G, B, A in memory),
// alpha not premultiplied: grey gives R = G = B, palettes and their
// transparency are resolved, 16-bit samples keep their high byte. Owned by
// the caller (SDL_DestroySurface). Null for a file that cannot be read, is
// not a PNG (no other format is decoded), is damaged or cut short, or is
// wider or taller than largest_picture_side.
SDL_Surface* load_png(const std::string& path);

} // namespace orvex::sdl

#endif
