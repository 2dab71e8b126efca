/*
 * Maps SDL key codes and gamepad buttons to focus moves through plain switches with no state, so
 * the same input always gives the same move.
 */
#include "orvex/sdl/focus_moves.h"

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_keycode.h>

namespace orvex::sdl {

int key_move(std::uint32_t key)
{
    // Tab counts as next; the key code alone carries no modifier, so stepping back takes Left or
    // Up.
    switch (key) {
    case SDLK_RIGHT:
    case SDLK_DOWN:
    case SDLK_TAB:
        return 1;
    case SDLK_LEFT:
    case SDLK_UP:
        return -1;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
        return 2;
    case SDLK_ESCAPE:
        return 3;
    default:
        return 0;
    }
}

int gamepad_move(std::uint8_t button)
{
    // Every button not listed here, shoulders and sticks included, gives 0.
    switch (button) {
    case SDL_GAMEPAD_BUTTON_SOUTH:
    case SDL_GAMEPAD_BUTTON_START:
        return 2;
    case SDL_GAMEPAD_BUTTON_EAST:
    case SDL_GAMEPAD_BUTTON_BACK:
        return 3;
    case SDL_GAMEPAD_BUTTON_DPAD_UP:
    case SDL_GAMEPAD_BUTTON_DPAD_LEFT:
        return -1;
    case SDL_GAMEPAD_BUTTON_DPAD_DOWN:
    case SDL_GAMEPAD_BUTTON_DPAD_RIGHT:
        return 1;
    default:
        return 0;
    }
}

} // namespace orvex::sdl
