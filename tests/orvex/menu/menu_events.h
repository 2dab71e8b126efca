// SDL events as a game would hand them to the menu, and short words for
// them, for the menu's input tests.
#ifndef TESTS_ORVEX_MENU_MENU_EVENTS_H
#define TESTS_ORVEX_MENU_MENU_EVENTS_H

#include <SDL3/SDL.h>

#include <string>

namespace menutest {

// Starts from a zeroed event, so fields left unset stay zero. The scancode is looked up from the
// key instead of being passed in.
inline SDL_Event key_down(SDL_Keycode key, SDL_Keymod mod = SDL_KMOD_NONE, bool repeat = false)
{
    SDL_Event event{};
    event.type = SDL_EVENT_KEY_DOWN;
    event.key.key = key;
    event.key.scancode = SDL_GetScancodeFromKey(key, nullptr);
    event.key.mod = mod;
    event.key.down = true;
    event.key.repeat = repeat;
    return event;
}

// Built from key_down so the key, scancode and modifiers match its press; repeat stays false.
inline SDL_Event key_up(SDL_Keycode key, SDL_Keymod mod = SDL_KMOD_NONE)
{
    SDL_Event event = key_down(key, mod);
    event.type = SDL_EVENT_KEY_UP;
    event.key.down = false;
    return event;
}

// Shift + Alt + F1, the hot key.
inline SDL_Event hot_key(SDL_Keymod more = SDL_KMOD_NONE, bool repeat = false)
{
    // Always the left Shift and left Alt; `more` adds modifiers on top, for testing the hot key
    // with extra keys held.
    return key_down(SDLK_F1, SDL_KMOD_LSHIFT | SDL_KMOD_LALT | more, repeat);
}

inline SDL_Event mouse_button(Uint8 button, bool down, float x = 0, float y = 0)
{
    SDL_Event event{};
    event.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
    event.button.button = button;
    event.button.down = down;
    event.button.x = x;
    event.button.y = y;
    return event;
}

inline SDL_Event mouse_motion(float x, float y)
{
    SDL_Event event{};
    event.type = SDL_EVENT_MOUSE_MOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// The gamepad id defaults to 7, a fixed id the tests can match against.
inline SDL_Event pad_button(SDL_GamepadButton button, bool down, SDL_JoystickID pad = 7)
{
    SDL_Event event{};
    event.type = down ? SDL_EVENT_GAMEPAD_BUTTON_DOWN : SDL_EVENT_GAMEPAD_BUTTON_UP;
    event.gbutton.which = pad;
    event.gbutton.button = static_cast<Uint8>(button);
    event.gbutton.down = down;
    return event;
}

inline SDL_Event plain_event(SDL_EventType type)
{
    SDL_Event event{};
    event.type = type;
    return event;
}

// "key down F1", "key up A", "mouse down 1", "pad up 0", "quit" and the like.
inline std::string event_words(const SDL_Event& event)
{
    // Only key presses note a repeat. Any type not named here falls back to its number, so every
    // event gets some words.
    switch (event.type) {
    case SDL_EVENT_KEY_DOWN:
        return std::string("key down ") + SDL_GetKeyName(event.key.key) + (event.key.repeat ? " repeat" : "");
    case SDL_EVENT_KEY_UP:
        return std::string("key up ") + SDL_GetKeyName(event.key.key);
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
        return "mouse down " + std::to_string(event.button.button);
    case SDL_EVENT_MOUSE_BUTTON_UP:
        return "mouse up " + std::to_string(event.button.button);
    case SDL_EVENT_MOUSE_MOTION:
        return "mouse motion";
    case SDL_EVENT_MOUSE_WHEEL:
        return "mouse wheel";
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
        return "pad down " + std::to_string(event.gbutton.button);
    case SDL_EVENT_GAMEPAD_BUTTON_UP:
        return "pad up " + std::to_string(event.gbutton.button);
    case SDL_EVENT_TEXT_INPUT:
        return "text";
    case SDL_EVENT_QUIT:
        return "quit";
    case SDL_EVENT_WINDOW_CLOSE_REQUESTED:
        return "close request";
    case SDL_EVENT_WINDOW_RESIZED:
        return "resized";
    default:
        return "event " + std::to_string(event.type);
    }
}

} // namespace menutest

#endif
