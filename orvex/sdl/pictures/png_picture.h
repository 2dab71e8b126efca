#ifndef ORVEX_SDL_PICTURES_PNG_PICTURE_H
#define ORVEX_SDL_PICTURES_PNG_PICTURE_H

#include <cstddef>
#include <string>

struct SDL_Surface;

namespace orvex::sdl {

// The widest and tallest picture decoded. A PNG header may declare any size
// up to 2^31 a side: a file of a few hundred bytes could otherwise ask for
// gigabytes and stall or end the program.
inline constexpr int largest_picture_side = 16384;

// The most bytes a picture may decode to (4 bytes a pixel, 8 for 16-bit
// samples): within the sides alone, a 1 MB file of zeros could still ask
// for 16384 x 16384 pixels, about 2 GiB with the decoder's own copy. 32 MiB
// holds a 3840 x 2160 picture.
inline constexpr std::size_t largest_picture_bytes = std::size_t{32} << 20;

// The largest PNG file read: a picture within largest_picture_bytes is
// smaller even stored without compression.
inline constexpr std::size_t largest_png_file_bytes = largest_picture_bytes + (std::size_t{1} << 20);

// Decodes a PNG file of any colour type, bit depth and interlacing into a
// new surface of SDL_PIXELFORMAT_ABGR8888 (bytes R, G, B, A in memory),
// alpha not premultiplied: grey gives R = G = B, palettes and their
// transparency are resolved, 16-bit samples keep their high byte. Owned by
// the caller (SDL_DestroySurface). Null for a file that cannot be read, is
// no regular file (a FIFO is not waited on), is larger than
// largest_png_file_bytes, is not a PNG (no other format is decoded), is
// damaged or cut short, is wider or taller than largest_picture_side, or
// would decode to more than largest_picture_bytes.
SDL_Surface* load_png(const std::string& path);

} // namespace orvex::sdl

#endif
