#ifndef UI_BACKENDS_PICTURE_H
#define UI_BACKENDS_PICTURE_H

#include <SDL3/SDL_surface.h>

#include <filesystem>
#include <memory>

namespace sdlfe {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_DestroySurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Reads a PNG file as an ARGB8888 picture with straight alpha, through the
// kit's load_png; null when the file is missing, is no readable PNG or is
// larger than the kit decodes.
SurfacePtr read_png(const std::filesystem::path& file);

// True when every pixel of an ARGB8888 picture has alpha 255.
bool fully_opaque(SDL_Surface* picture);

// Turns a picture drawn on black into one with transparency: crops to the
// smallest rectangle holding every pixel whose brightest colour channel is
// above 24, then gives every pixel alpha (m - 18) * 255 / 42, limited to 0 to
// 255, m being its brightest channel. A picture with no such pixel, or one
// whose crop cannot be made, comes back unchanged. ARGB8888 only.
SurfacePtr key_black(SurfacePtr picture);

// Multiplies every colour channel by its alpha (c * a / 255). ARGB8888 only.
void premultiply(SDL_Surface* picture);

// The reverse for RGBA byte order (c * 255 / a, limited to 255); pixels of
// alpha 0 stay as they are.
void unpremultiply_rgba(SDL_Surface* picture);

// Shrinks a picture wider than target pixels to that width, keeping its
// shape: first by halving while it is at least twice as wide, then one last
// step. Narrower pictures are never enlarged; a failed step keeps the picture
// as it was before it. target must be at least 1.
SurfacePtr shrink_to_width(SurfacePtr picture, int target);

} // namespace sdlfe

#endif
