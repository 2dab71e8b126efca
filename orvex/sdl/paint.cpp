/*
 * Draws filled and outlined rectangles and mixes colours; both drawing calls set the renderer's
 * draw colour and blend mode through one helper, and they leave that state in place for whatever
 * draws next.
 */
#include "orvex/sdl/paint.h"

#include <SDL3/SDL_render.h>

namespace orvex::sdl {

namespace {

Uint8 mix_channel(Uint8 a, Uint8 b, int a_weight, int b_weight)
{
    // Integer division rounds down: 255 and 0 with weights 1 and 1 give 255 / 2 = 127. The two
    // weights must not sum to 0.
    return static_cast<Uint8>((a_weight * a + b_weight * b) / (a_weight + b_weight));
}

void set_colour(SDL_Renderer* renderer, SDL_Color colour)
{
    // Blending an opaque colour is not exact on every renderer: the
    // software one darkens it by one step.
    SDL_SetRenderDrawBlendMode(renderer, colour.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
}

} // namespace

SDL_Color mix(SDL_Color a, SDL_Color b, int a_weight, int b_weight)
{
    return SDL_Color{mix_channel(a.r, b.r, a_weight, b_weight), mix_channel(a.g, b.g, a_weight, b_weight),
                     mix_channel(a.b, b.b, a_weight, b_weight), mix_channel(a.a, b.a, a_weight, b_weight)};
}

void fill_rect(SDL_Renderer* renderer, SDL_FRect rect, SDL_Color colour)
{
    set_colour(renderer, colour);
    SDL_RenderFillRect(renderer, &rect);
}

void outline_rect(SDL_Renderer* renderer, SDL_FRect rect, SDL_Color colour)
{
    set_colour(renderer, colour);
    SDL_RenderRect(renderer, &rect);
}

} // namespace orvex::sdl
