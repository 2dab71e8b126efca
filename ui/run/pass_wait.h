#ifndef UI_RUN_PASS_WAIT_H
#define UI_RUN_PASS_WAIT_H

#include <cstdint>

struct SDL_Window;

namespace sdlfe {

// What the end of one pass of the window run depends on.
struct PassWait {
    SDL_Window* window = nullptr;
    bool paced_by_vsync = false;
    // The run was started with --hidden: nobody is meant to look, and it
    // runs unwaited.
    bool hidden_run = false;
    // A started game runs.
    bool game_running = false;
};

// Ends a pass that began at `pass_start_ns` (SDL_GetTicksNS): sleeps what
// is left of its budget (frame_budget_ns), then, unless the run is hidden,
// waits up to the setting hidden_wake_ms for an event while the window is
// covered, hidden or minimized, or behind a running game without the input
// focus.
void end_pass(const PassWait& wait, std::uint64_t pass_start_ns);

} // namespace sdlfe

#endif
