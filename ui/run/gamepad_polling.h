#ifndef UI_RUN_GAMEPAD_POLLING_H
#define UI_RUN_GAMEPAD_POLLING_H

#include <cstddef>
#include <cstdint>
#include <set>

union SDL_Event;

namespace sdlfe {

// When the window run looks at gamepads. SDL would look for new devices
// and read the connected ones at every event pump; here the run does it
// itself: on every pass while a gamepad is connected, and a few times a
// second otherwise, for one to come.
class GamepadPolling {
public:
    // How often devices are looked for while none is connected.
    static constexpr std::uint64_t idle_step_ns = 250'000'000;

    // Stops SDL's own updates at each event pump; before the gamepad
    // subsystem starts.
    static void take_over();

    // Keeps the gamepads that come and go (SDL may say a gamepad came more
    // than once); every event, before any is dropped.
    void seen(const SDL_Event& event);

    // Before a pass takes its events: updates the gamepads when one is
    // connected or when the step has passed since the last look.
    void poll(std::uint64_t now_ns);

    // Whether poll at `now_ns` looks (for tests).
    bool due(std::uint64_t now_ns) const { return !connected_.empty() || now_ns >= next_ns_; }
    std::size_t connected() const { return connected_.size(); }

private:
    std::set<std::uint32_t> connected_;
    std::uint64_t next_ns_ = 0;
};

} // namespace sdlfe

#endif
