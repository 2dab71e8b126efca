#include "ui/run/pass_wait.h"

#include "startup/settings.h"
#include "ui/run/frame_pacing.h"

#include <SDL3/SDL.h>

namespace sdlfe {

void end_pass(const PassWait& wait, std::uint64_t pass_start_ns)
{
    using own::setting;
    using own::SettingId;
    bool has_mode = false;
    float rate = 0;
    if (wait.paced_by_vsync) {
        const SDL_DisplayMode* mode = SDL_GetCurrentDisplayMode(SDL_GetDisplayForWindow(wait.window));
        has_mode = mode != nullptr;
        rate = mode != nullptr ? mode->refresh_rate : 0;
    }
    const std::int64_t budget =
        frame_budget_ns(wait.paced_by_vsync, has_mode, rate, setting(SettingId::frames_without_vsync));
    const std::int64_t sleep =
        pacing_sleep_ns(static_cast<std::int64_t>(pass_start_ns), static_cast<std::int64_t>(SDL_GetTicksNS()), budget);
    if (sleep > 0) {
        // One sleep to the frame's time: a precise delay sleeps a millisecond
        // at a time and spins through the last one, which cost an idle window
        // more than all its drawing.
        SDL_DelayNS(static_cast<Uint64>(sleep));
    }
    if (wait.hidden_run) {
        return;
    }
    const SDL_WindowFlags flags = wait.window != nullptr ? SDL_GetWindowFlags(wait.window) : 0;
    const bool unseen = (flags & (SDL_WINDOW_OCCLUDED | SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
    const bool behind_game = wait.game_running && (flags & SDL_WINDOW_INPUT_FOCUS) == 0;
    if (unseen || behind_game) {
        SDL_WaitEventTimeout(nullptr, static_cast<Sint32>(setting(SettingId::hidden_wake_ms)));
    }
}

} // namespace sdlfe
