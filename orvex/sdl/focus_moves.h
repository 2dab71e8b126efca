#ifndef ORVEX_SDL_FOCUS_MOVES_H
#define ORVEX_SDL_FOCUS_MOVES_H

#include <cstdint>

namespace orvex::sdl {

// The focus move of a key or a gamepad button, the same in the launcher's
// window and the kit's setup window: 1 next, -1 previous, 2 press, 3 back,
// 0 nothing.
int key_move(std::uint32_t key);
int gamepad_move(std::uint8_t button);

} // namespace orvex::sdl

#endif
