// The menu's share of the game's events: the hot key, the releases that
// belong to the menu, what the open menu takes, and what the game holds
// while the menu is closed, so that opening and closing never leave the game
// with a key it believes held, or a release whose press it never saw.
#include "orvex/menu/menu_impl.h"
#include "orvex/update/settings/kit_settings.h"

namespace orvex::sdl {

namespace {

// Keys a gamepad button by its joystick's id and the button, so the same button on two pads is
// tracked separately.
PadButton pad_button(const SDL_GamepadButtonEvent& event)
{
    return {event.which, event.button};
}

// Whether the open menu takes events of this type from the game.
bool menu_input_event(Uint32 type)
{
    // Keyboard, text, mouse, joystick, gamepad, touch and pen events are taken; window, quit and
    // all other types still go on to the game while the menu shows.
    switch (type) {
    case SDL_EVENT_KEY_DOWN:
    case SDL_EVENT_KEY_UP:
    case SDL_EVENT_TEXT_EDITING:
    case SDL_EVENT_TEXT_INPUT:
    case SDL_EVENT_TEXT_EDITING_CANDIDATES:
    case SDL_EVENT_MOUSE_MOTION:
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP:
    case SDL_EVENT_MOUSE_WHEEL:
    case SDL_EVENT_JOYSTICK_AXIS_MOTION:
    case SDL_EVENT_JOYSTICK_BALL_MOTION:
    case SDL_EVENT_JOYSTICK_HAT_MOTION:
    case SDL_EVENT_JOYSTICK_BUTTON_DOWN:
    case SDL_EVENT_JOYSTICK_BUTTON_UP:
    case SDL_EVENT_GAMEPAD_AXIS_MOTION:
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
    case SDL_EVENT_GAMEPAD_BUTTON_UP:
    case SDL_EVENT_GAMEPAD_TOUCHPAD_DOWN:
    case SDL_EVENT_GAMEPAD_TOUCHPAD_MOTION:
    case SDL_EVENT_GAMEPAD_TOUCHPAD_UP:
    case SDL_EVENT_GAMEPAD_SENSOR_UPDATE:
    case SDL_EVENT_FINGER_DOWN:
    case SDL_EVENT_FINGER_UP:
    case SDL_EVENT_FINGER_MOTION:
        return true;
    default:
        // Pen events are matched as the whole span of type numbers from SDL_EVENT_PEN_PROXIMITY_IN
        // to SDL_EVENT_PEN_AXIS.
        return type >= SDL_EVENT_PEN_PROXIMITY_IN && type <= SDL_EVENT_PEN_AXIS;
    }
}

bool is_hot_key(const SDL_KeyboardEvent& key)
{
    // Alt and Shift must both be down with F1, on either side; other modifiers such as Ctrl are
    // not checked, so Ctrl+Alt+Shift+F1 also matches.
    return key.key == SDLK_F1 && (key.mod & SDL_KMOD_ALT) != 0 && (key.mod & SDL_KMOD_SHIFT) != 0;
}

} // namespace

// Returns true when the game must not see the event. Releases in the swallow sets are eaten first,
// whether or not the menu shows; then the hot key is checked; then the open menu takes its input
// events, or the closed menu records what the game holds. Any event not taken goes to the game's
// event hook.
bool GameMenu::Impl::handle(const SDL_Event& event)
{
    bool hot_key_possible = true;
    switch (event.type) {
    case SDL_EVENT_KEY_UP:
        // A release whose press the game never saw is eaten once and forgotten, so the game never
        // gets an up without its down.
        if (swallow_keys.erase(event.key.scancode) > 0) {
            return true;
        }
        break;
    case SDL_EVENT_MOUSE_BUTTON_UP:
        if (swallow_buttons.erase(event.button.button) > 0) {
            return true;
        }
        break;
    case SDL_EVENT_GAMEPAD_BUTTON_UP:
        if (swallow_pad_buttons.erase(pad_button(event.gbutton)) > 0) {
            return true;
        }
        break;
    case SDL_EVENT_KEY_DOWN:
        if (event.key.repeat) {
            // Repeats of the hot key, and of keys released to the game, stay
            // with the menu.
            if (swallow_keys.contains(event.key.scancode)) {
                return true;
            }
            // A repeat of a key not swallowed, such as F1 held down before Alt and Shift joined
            // it, is never taken as the hot key; only a fresh press toggles the menu.
            hot_key_possible = false;
        } else {
            // A new press ends an old swallow.
            swallow_keys.erase(event.key.scancode);
        }
        break;
    default:
        break;
    }

    if (hot_key_possible && keys_on && event.type == SDL_EVENT_KEY_DOWN && is_hot_key(event.key)) {
        // The hot key's repeats and its release are then eaten, so neither the game nor the menu's
        // own input sees them.
        swallow_keys.insert(event.key.scancode);
        if (shown) {
            // The same key closes an open menu, opens the update prompt once an update notice has
            // come, and otherwise opens the menu on the first tab.
            close();
        } else if (hotkey_opens_prompt) {
            open_update_prompt();
        } else {
            open(0);
        }
        return true;
    }

    if (shown) {
        switch (event.type) {
        case SDL_EVENT_WINDOW_RESIZED:
        case SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
        case SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED:
            // Any size or scale change means a new layout, so the next frame redraws.
            dirty = true;
            break;
        case SDL_EVENT_KEY_DOWN:
            if (!event.key.repeat) {
                // Repeats are left out so each press is recorded once; the release below drops it.
                menu_keys.insert(event.key.scancode);
            }
            break;
        case SDL_EVENT_KEY_UP:
            menu_keys.erase(event.key.scancode);
            break;
        case SDL_EVENT_MOUSE_BUTTON_DOWN:
            menu_buttons.insert(event.button.button);
            break;
        case SDL_EVENT_MOUSE_BUTTON_UP:
            menu_buttons.erase(event.button.button);
            break;
        case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
            menu_pad_buttons.insert(pad_button(event.gbutton));
            break;
        case SDL_EVENT_GAMEPAD_BUTTON_UP:
            menu_pad_buttons.erase(pad_button(event.gbutton));
            break;
        default:
            break;
        }
        // Only input events are consumed; window events fall through to the game's hook.
        if (menu_input_event(event.type)) {
            handle_input(event);
            return true;
        }
    } else {
        switch (event.type) {
        case SDL_EVENT_KEY_DOWN:
            if (!event.key.repeat) {
                // The whole press event of each key, mouse button and pad button the game holds is
                // kept until its release; a key's repeats do not replace its first press.
                held_keys[event.key.scancode] = event;
            }
            break;
        case SDL_EVENT_KEY_UP:
            held_keys.erase(event.key.scancode);
            break;
        case SDL_EVENT_MOUSE_BUTTON_DOWN:
            held_buttons[event.button.button] = event;
            break;
        case SDL_EVENT_MOUSE_BUTTON_UP:
            held_buttons.erase(event.button.button);
            break;
        case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
            held_pad_buttons[pad_button(event.gbutton)] = event;
            break;
        case SDL_EVENT_GAMEPAD_BUTTON_UP:
            held_pad_buttons.erase(pad_button(event.gbutton));
            break;
        case SDL_EVENT_WINDOW_RESIZED:
        case SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
            dirty = true;
            break;
        default:
            break;
        }
    }
    if (hooks.event_hook) {
        hooks.event_hook(event);
    }
    return false;
}

// Runs only for the open menu's input events: keys and the gamepad move the focus, press or close,
// while the mouse hovers and clicks in design units.
void GameMenu::Impl::handle_input(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_EVENT_KEY_DOWN: {
        const bool repeat = event.key.repeat;
        switch (event.key.key) {
        case SDLK_TAB:
            // Tab walks every button and Shift+Tab walks back; repeats are let through, so a held
            // Tab keeps moving.
            move_focus((event.key.mod & SDL_KMOD_SHIFT) != 0 ? -1 : 1, true);
            break;
        case SDLK_RETURN:
        case SDLK_SPACE:
        case SDLK_KP_ENTER:
            // Only a fresh press acts, so holding Return does not press the same button again and
            // again.
            if (!repeat) {
                press(focus);
            }
            break;
        case SDLK_ESCAPE:
            if (!repeat) {
                close();
            }
            break;
        case SDLK_DOWN:
            move_focus(1, false);
            break;
        case SDLK_UP:
            move_focus(-1, false);
            break;
        case SDLK_RIGHT:
            focus_page();
            break;
        case SDLK_LEFT:
            focus_tabs();
            break;
        default:
            break;
        }
        break;
    }
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
        switch (event.gbutton.button) {
        case SDL_GAMEPAD_BUTTON_SOUTH:
            press(focus);
            break;
        case SDL_GAMEPAD_BUTTON_EAST:
            // East goes back: inside a page it returns the focus to the page's tab, otherwise, or
            // with the prompt open, it closes. The layout comes first so focused_group reads the
            // page as it is now.
            lay_out();
            if (prompt_open) {
                close();
            } else if (focused_group() == 1) {
                set_focus(100 + tab);
            } else {
                close();
            }
            break;
        case SDL_GAMEPAD_BUTTON_START:
            close();
            break;
        case SDL_GAMEPAD_BUTTON_DPAD_UP:
            move_focus(-1, false);
            break;
        case SDL_GAMEPAD_BUTTON_DPAD_DOWN:
            move_focus(1, false);
            break;
        case SDL_GAMEPAD_BUTTON_DPAD_LEFT:
            focus_tabs();
            break;
        case SDL_GAMEPAD_BUTTON_DPAD_RIGHT:
            focus_page();
            break;
        default:
            break;
        }
        break;
    case SDL_EVENT_MOUSE_MOTION:
    case SDL_EVENT_MOUSE_BUTTON_DOWN: {
        lay_out();
        const bool motion = event.type == SDL_EVENT_MOUSE_MOTION;
        const float x = motion ? event.motion.x : event.button.x;
        const float y = motion ? event.motion.y : event.button.y;
        // Window coordinates become design units by removing the offset and dividing by scale:
        // with scale 2 and offset_x 40, x 440 gives design x 200.
        const int hit = button_at((x - offset_x) / scale, (y - offset_y) / scale);
        if (motion) {
            // Hovering a tab focuses it; only a press switches the page.
            if (hit != 0 && hit != focus) {
                focus = hit;
                dirty = true;
                play_sound(hover, static_cast<float>(orvex::kit_settings().hover_volume));
            }
        } else if (event.button.button == SDL_BUTTON_LEFT && hit != 0) {
            focus = hit;
            dirty = true;
            press(hit);
        }
        break;
    }
    default:
        break;
    }
}

int GameMenu::Impl::button_at(float x, float y) const
{
    int hit = 0;
    for (const MenuButton& b : buttons) {
        // Edges are inclusive, so a point on a border shared by two buttons goes to the one added
        // later.
        if (x >= b.x && x <= b.x + b.w && y >= b.y && y <= b.y + b.h) {
            hit = b.id;
        }
    }
    return hit;
}

} // namespace orvex::sdl
