#ifndef ORVEX_SDL_PICTURES_PICTURE_FIT_H
#define ORVEX_SDL_PICTURES_PICTURE_FIT_H

#include <SDL3/SDL_rect.h>

struct SDL_Texture;

namespace orvex::sdl {

// Where the whole picture goes in the box: its shape kept, scaled up or
// down to touch the box on two sides, centred. The box itself when there is
// no texture or its size cannot be read or is 0 or less.
// A 200 x 100 texture into {0, 0, 100, 100} gives {0, 25, 100, 50}.
SDL_FRect fit_into(SDL_Texture* texture, SDL_FRect box);

} // namespace orvex::sdl

#endif
