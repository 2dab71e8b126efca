#include "orvex/menu/menu_impl.h"
#include "orvex/text/ascii_upper.h"

#include <SDL3/SDL_mouse.h>

namespace orvex::sdl {

namespace {

// What the game believed held goes up, so that it does not go on acting on
// it while the menu is open; its real release is then the menu's.
template <typename Key>
void release_held(std::map<Key, SDL_Event>& held, std::set<Key>& swallow, SDL_EventType up,
                  const std::function<void(const SDL_Event&)>& event_hook)
{
    for (const auto& [key, down] : held) {
        SDL_Event release = down;
        release.type = up;
        if (up == SDL_EVENT_KEY_UP) {
            release.key.down = false;
            release.key.repeat = false;
        } else if (up == SDL_EVENT_MOUSE_BUTTON_UP) {
            release.button.down = false;
        } else {
            release.gbutton.down = false;
        }
        if (event_hook) {
            event_hook(release);
        }
        swallow.insert(key);
    }
    held.clear();
}

template <typename Key>
void move_into(std::set<Key>& from, std::set<Key>& into)
{
    into.insert(from.begin(), from.end());
    from.clear();
}

} // namespace

void GameMenu::Impl::open(int tab_index)
{
    start_live();
    if (shown) {
        return;
    }
    release_held(held_keys, swallow_keys, SDL_EVENT_KEY_UP, hooks.event_hook);
    release_held(held_buttons, swallow_buttons, SDL_EVENT_MOUSE_BUTTON_UP, hooks.event_hook);
    release_held(held_pad_buttons, swallow_pad_buttons, SDL_EVENT_GAMEPAD_BUTTON_UP, hooks.event_hook);

    // A page opens as a tab change shows it: no question, no status.
    change_tab(tab_index);
    shown = true;
    // An open menu ends every corner note, and those waiting never show.
    start_note_shown = false;
    start_note_waiting = false;
    setup_hint_waiting = false;
    notice_shown = false;
    corner_shown = false;
    pending_item = -1;
    focus = 100 + tab;
    dirty = true;
    if (!call_game(hooks.pause_hook)) {
        return;
    }

    if (!mouse_taken) {
        mouse_taken = true;
        cursor_was_visible = SDL_CursorVisible();
        mouse_was_relative = hooks.window != nullptr && SDL_GetWindowRelativeMouseMode(hooks.window);
        if (mouse_was_relative) {
            SDL_SetWindowRelativeMouseMode(hooks.window, false);
        }
        if (!cursor_was_visible) {
            SDL_ShowCursor();
        }
        if (mouse_was_relative || !cursor_was_visible) {
            log(std::string("menu: the mouse let go (") + (mouse_was_relative ? "relative" : "absolute") + ", cursor "
                + (cursor_was_visible ? "shown" : "hidden") + " before)");
        }
    }
    const bool known_tab = tab >= 0 && tab < static_cast<int>(tab_names.size());
    log(std::string("menu: open (") + (known_tab ? tab_names[static_cast<std::size_t>(tab)] : "") + ")");
}

void GameMenu::Impl::close()
{
    if (!shown) {
        return;
    }
    if (prompt_open) {
        log("menu: the update prompt: NOT NOW");
    }
    shown = false;
    confirm_update = false;
    prompt_open = false;
    unfinished_version.clear();
    dirty = true;
    // A running check stops with the menu; a finished one stays to be seen.
    if (files_check && !files_check->done.load()) {
        files_check.reset();
    }
    if (work_kind == Work::update) {
        work_cancel.store(true);
    }
    move_into(menu_keys, swallow_keys);
    move_into(menu_buttons, swallow_buttons);
    move_into(menu_pad_buttons, swallow_pad_buttons);
    if (mouse_taken) {
        mouse_taken = false;
        if (!cursor_was_visible) {
            SDL_HideCursor();
        }
        if (mouse_was_relative && hooks.window != nullptr) {
            SDL_SetWindowRelativeMouseMode(hooks.window, true);
        }
    }
    // The entry pressed runs after the menu has closed, even when resuming
    // ended the menu: the player asked for it. A copy: the game's action
    // may change its entries, or end the menu.
    bool entry_pressed = false;
    std::string entry;
    std::function<void()> action;
    if (pending_item >= 0 && pending_item < static_cast<int>(hooks.items.size())) {
        const MenuItem& item = hooks.items[static_cast<std::size_t>(pending_item)];
        pending_item = -1;
        entry_pressed = true;
        entry = orvex::ascii_upper(item.label);
        action = item.action;
    }
    if (call_game(hooks.resume_hook)) {
        log("menu: closed");
        if (entry_pressed) {
            log("menu: the game's " + entry);
        }
    }
    if (action) {
        action();
    }
}

bool GameMenu::Impl::call_game(const std::function<void()>& hook)
{
    if (!hook) {
        return true;
    }
    const std::weak_ptr<const bool> alive = life;
    const std::function<void()> copy = hook;
    copy();
    // Nothing of the menu may be touched here before this answer.
    return !alive.expired();
}

} // namespace orvex::sdl
