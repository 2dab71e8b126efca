/*
 * Writes a surface to a BMP file. A failure is reported on standard output and flushed at once,
 * naming the path and either SDL's error or that no surface was given.
 */
#include "ui/backends/save_picture.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_surface.h>

#include <cstdio>

namespace sdlfe {

bool save_bmp(SDL_Surface* surface, const std::string& path)
{
    if (surface != nullptr && SDL_SaveBMP(surface, path.c_str())) {
        return true;
    }
    std::printf("kv3: launcher: the picture %s cannot be saved: %s\n", path.c_str(),
                surface != nullptr ? SDL_GetError() : "nothing was drawn");
    std::fflush(stdout);
    return false;
}

} // namespace sdlfe
