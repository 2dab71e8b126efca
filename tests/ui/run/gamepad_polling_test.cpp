// The window run looks at gamepads itself: on every pass while one is
// connected, a few times a second while none is, and SDL's event pump no
// longer does it.
#include "ui/run/gamepad_polling.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using sdlfe::GamepadPolling;

// The wait between looks while no gamepad is connected.
constexpr std::uint64_t step = GamepadPolling::idle_step_ns;

// Only the type and gdevice.which are set, which is all that seen needs for adds and removes.
SDL_Event event_of(SDL_EventType type, SDL_JoystickID which)
{
    SDL_Event event{};
    event.type = type;
    event.gdevice.which = which;
    return event;
}

TEST(GamepadPolling, LooksEveryPassOnlyWhileAGamepadIsConnected)
{
    GamepadPolling polling;
    const struct {
        const char* what;
        std::vector<std::pair<SDL_EventType, SDL_JoystickID>> events;
        std::uint64_t now;
        bool due;
    } steps[] = {
        {"the first pass", {}, 1000, true},
        {"right after a look", {}, 1000 + 1, false},
        {"just before the step", {}, 1000 + step - 1, false},
        {"the step passed", {}, 1000 + step, true},
        {"a gamepad came, said twice", {{SDL_EVENT_GAMEPAD_ADDED, 7}, {SDL_EVENT_GAMEPAD_ADDED, 7}}, 1000 + step + 1,
         true},
        {"while it is there", {}, 1000 + step + 2, true},
        {"a second one, the first gone", {{SDL_EVENT_GAMEPAD_ADDED, 9}, {SDL_EVENT_GAMEPAD_REMOVED, 7}},
         1000 + step + 3, true},
        {"none left", {{SDL_EVENT_GAMEPAD_REMOVED, 9}}, 1000 + step + 4, false},
        {"one never seen goes", {{SDL_EVENT_GAMEPAD_REMOVED, 3}, {SDL_EVENT_KEY_DOWN, 0}}, 1000 + step + 5, false},
        {"the step after the last look", {}, 1000 + 2 * step + 3, true},
    };
    // seen is given each event before due is asked, and poll runs after every check, due or not.
    for (const auto& s : steps) {
        for (const auto& [type, which] : s.events) {
            polling.seen(event_of(type, which));
        }
        EXPECT_EQ(polling.due(s.now), s.due) << s.what;
        polling.poll(s.now);
    }
    // Duplicate adds and the removal of an id that was never added leave the count at zero rather
    // than skewing it.
    EXPECT_EQ(polling.connected(), 0u);
}

// A virtual gamepad, as SDL makes one: its presses reach the event queue
// through the run's own looks, not through the event pump.
TEST(GamepadPolling, PressesArriveThroughTheLooksAlone)
{
    // Called before the gamepad subsystem starts. SDL_HINT_AUTO_UPDATE_JOYSTICKS is reset at the
    // end so later tests get SDL's default.
    GamepadPolling::take_over();
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_GAMEPAD)) << SDL_GetError();
    SDL_VirtualJoystickDesc desc;
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
    desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
    desc.name = "test pad";
    const SDL_JoystickID id = SDL_AttachVirtualJoystick(&desc);
    // SDL returns 0 when attaching a virtual joystick fails.
    ASSERT_NE(id, 0u) << SDL_GetError();

    GamepadPolling polling;
    // Drains the whole queue, feeding every event to polling so its count follows the adds and
    // removes, and reports whether the wanted type appeared.
    const auto take = [&polling](SDL_EventType wanted) {
        bool found = false;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            polling.seen(event);
            found = found || event.type == wanted;
        }
        return found;
    };
    EXPECT_TRUE(take(SDL_EVENT_GAMEPAD_ADDED));
    EXPECT_EQ(polling.connected(), 1u);
    SDL_Gamepad* pad = SDL_OpenGamepad(id);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    SDL_Joystick* stick = SDL_GetGamepadJoystick(pad);

    ASSERT_TRUE(SDL_SetJoystickVirtualButton(stick, SDL_GAMEPAD_BUTTON_SOUTH, true));
    EXPECT_FALSE(take(SDL_EVENT_GAMEPAD_BUTTON_DOWN)) << "the pump alone reads no gamepad";
    // One look reads the pad's state, and only then does the button press reach the queue.
    polling.poll(SDL_GetTicksNS());
    EXPECT_TRUE(take(SDL_EVENT_GAMEPAD_BUTTON_DOWN));

    SDL_CloseGamepad(pad);
    ASSERT_TRUE(SDL_DetachVirtualJoystick(id));
    EXPECT_TRUE(take(SDL_EVENT_GAMEPAD_REMOVED));
    EXPECT_EQ(polling.connected(), 0u);
    SDL_QuitSubSystem(SDL_INIT_GAMEPAD);
    SDL_ResetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS);
}

} // namespace
