/*
 * Computes where a texture goes inside a box, its shape kept and centred.
 */
#include "orvex/sdl/pictures/picture_fit.h"

#include <SDL3/SDL_render.h>

#include <algorithm>

namespace orvex::sdl {

SDL_FRect fit_into(SDL_Texture* texture, SDL_FRect box)
{
    float width = 0.0f;
    float height = 0.0f;
    if (!texture || !SDL_GetTextureSize(texture, &width, &height) || width <= 0.0f || height <= 0.0f) {
        return box;
    }
    // The smaller ratio wins: 200 x 100 into 100 x 100 gives k = min(0.5, 1) = 0.5, and the 50
    // spare rows split 25 above and 25 below.
    const float k = std::min(box.w / width, box.h / height);
    return {box.x + (box.w - width * k) / 2.0f, box.y + (box.h - height * k) / 2.0f, width * k, height * k};
}

} // namespace orvex::sdl
