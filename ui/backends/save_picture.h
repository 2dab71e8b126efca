#ifndef UI_BACKENDS_SAVE_PICTURE_H
#define UI_BACKENDS_SAVE_PICTURE_H

#include <string>

struct SDL_Surface;

namespace sdlfe {

// Saves the surface as a BMP picture. A picture that cannot be saved (no
// surface, or the file cannot be written) is logged with SDL's reason and
// gives false.
bool save_bmp(SDL_Surface* surface, const std::string& path);

} // namespace sdlfe

#endif
