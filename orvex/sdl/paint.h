// Plain rectangles and colour mixes for the kit's windows, drawn in the
// renderer's logical pixels (the text colour word is theme.h's).
#ifndef ORVEX_SDL_PAINT_H
#define ORVEX_SDL_PAINT_H

#include <SDL3/SDL_pixels.h>
#include <SDL3/SDL_rect.h>

struct SDL_Renderer;

namespace orvex::sdl {

// Per channel, alpha too: (a_weight × a + b_weight × b) / (a_weight +
// b_weight), rounded down. mix(x, y, 1, 1) is the average of the two.
SDL_Color mix(SDL_Color a, SDL_Color b, int a_weight, int b_weight);

// Fills the rectangle with the colour, blended over what is below when
// it is translucent.
void fill_rect(SDL_Renderer* renderer, SDL_FRect rect, SDL_Color colour);

// The rectangle's 1-pixel outline inside its edges, as fill_rect does.
void outline_rect(SDL_Renderer* renderer, SDL_FRect rect, SDL_Color colour);

// A rectangle of whole logical pixels.
inline SDL_FRect frect(int x, int y, int w, int h)
{
    return SDL_FRect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
}

} // namespace orvex::sdl

#endif
