/*
 * Lets the window run drive SDL's joystick updates itself: seen tracks the connected gamepad ids,
 * and poll updates them on every pass while any is connected, otherwise once per idle step.
 */
#include "ui/run/gamepad_polling.h"

#include <SDL3/SDL.h>

namespace sdlfe {

void GamepadPolling::take_over()
{
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
}

void GamepadPolling::seen(const SDL_Event& event)
{
    if (event.type == SDL_EVENT_GAMEPAD_ADDED) {
        connected_.insert(event.gdevice.which);
    } else if (event.type == SDL_EVENT_GAMEPAD_REMOVED) {
        connected_.erase(event.gdevice.which);
    }
}

void GamepadPolling::poll(std::uint64_t now_ns)
{
    if (!due(now_ns)) {
        return;
    }
    SDL_UpdateJoysticks();
    // The next look is set even while a gamepad is connected, so once the last one leaves, the
    // idle step counts from this update.
    next_ns_ = now_ns + idle_step_ns;
}

} // namespace sdlfe
