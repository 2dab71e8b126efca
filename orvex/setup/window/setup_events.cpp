/*
 * Drains SDL's event queue on each pass and turns pointer, key and pad events into hover, focus
 * and button presses on the Screen. Events are first converted to render coordinates, so hit tests
 * compare against buttons laid out in the logical size. Quit or close is always honoured and
 * cancels a running job. While a pick is pending, every other event is dropped. During work or
 * asking, only motion, button release, key presses and pad presses get through.
 */
#include "orvex/setup/window/run_loop.h"

#include "orvex/sdl/focus_moves.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_render.h>

#include <cstddef>

namespace orvex::sdl {

namespace {

// While a job runs or the catalog is awaited only these count: the cancel
// and "use my own copy" buttons, by pointer, keys or pad.
bool works_while_busy(std::uint32_t type)
{
    // A gamepad plugged in during work or asking is not opened, because its added event is
    // dropped.
    return type == SDL_EVENT_MOUSE_MOTION || type == SDL_EVENT_MOUSE_BUTTON_UP || type == SDL_EVENT_KEY_DOWN ||
           type == SDL_EVENT_GAMEPAD_BUTTON_DOWN;
}

void pointer_moved(Screen& screen, float x, float y)
{
    const std::int32_t hit = button_at(screen, x, y);
    // On the same target there is no new hover sound, and focus is kept.
    if (hit == screen.hover_index) {
        return;
    }
    screen.hover_index = hit;
    // Moving the pointer onto a new target hands control from keyboard or pad focus to the
    // pointer.
    screen.focus_index = -1;
    if (hit >= 0 && screen.buttons[static_cast<std::size_t>(hit)].enabled) {
        screen.play_sound(screen.hover_sound);
    }
}

void pointer_released(Screen& screen)
{
    // The release presses the button under the last motion event, not one tested at the release
    // point.
    const std::int32_t index = screen.hover_index;
    if (index < 0 || static_cast<std::size_t>(index) >= screen.buttons.size()) {
        return;
    }
    const Button& button = screen.buttons[static_cast<std::size_t>(index)];
    if (button.enabled) {
        // activate lays the screen out anew: the id is taken first.
        const ButtonId id = button.id;
        screen.activate(id);
    }
}

void take_event(Screen& screen, SDL_Event& event)
{
    if (screen.renderer != nullptr) {
        // Without a renderer, coordinates stay in window pixels.
        SDL_ConvertEventToRenderCoordinates(screen.renderer, &event);
    }
    const std::uint32_t type = event.type;
    if (type == SDL_EVENT_QUIT || type == SDL_EVENT_WINDOW_CLOSE_REQUESTED) {
        if (screen.work) {
            screen.work->cancel.exchange(true);
        }
        screen.finished = true;
        return;
    }
    if (screen.pick_pending) {
        return;
    }
    if ((screen.state == Screen::State::work || screen.state == Screen::State::asking) && !works_while_busy(type)) {
        return;
    }
    switch (type) {
    case SDL_EVENT_MOUSE_MOTION:
        pointer_moved(screen, event.motion.x, event.motion.y);
        break;
    case SDL_EVENT_MOUSE_BUTTON_UP:
        if (event.button.button == SDL_BUTTON_LEFT) {
            pointer_released(screen);
        }
        break;
    case SDL_EVENT_GAMEPAD_ADDED:
        // Closed with the gamepad subsystem at the run's end.
        SDL_OpenGamepad(event.gdevice.which);
        break;
    case SDL_EVENT_KEY_DOWN:
        screen.focus(key_move(event.key.key));
        break;
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
        screen.focus(gamepad_move(event.gbutton.button));
        break;
    default:
        break;
    }
}

} // namespace

std::int32_t button_at(const Screen& screen, float x, float y)
{
    // Later buttons win where buttons overlap. Right and bottom edges are outside: a button at x
    // 100 with w 50 covers 100 up to, but not including, 150.
    std::int32_t hit = -1;
    for (std::size_t i = 0; i < screen.buttons.size(); ++i) {
        const Button& b = screen.buttons[i];
        if (x >= static_cast<float>(b.x) && x < static_cast<float>(b.x) + static_cast<float>(b.w) &&
            y >= static_cast<float>(b.y) && y < static_cast<float>(b.y) + static_cast<float>(b.h)) {
            hit = static_cast<std::int32_t>(i);
        }
    }
    return hit;
}

void take_events(Screen& screen)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        take_event(screen, event);
    }
}

} // namespace orvex::sdl
