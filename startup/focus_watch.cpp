// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup/focus_watch.h"

#include <cstdio>

#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_timer.h>

namespace sdlfe {

// The input-focus flag is the window manager's word that the window is in front. A null window
// counts as not focused.
bool has_input_focus(SDL_Window* window)
{
    return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool has_keyboard_focus(SDL_Window* window)
{
    // Both must hold: SDL's own keyboard focus points at this window, and the window is flagged in
    // front.
    return window != nullptr && SDL_GetKeyboardFocus() == window && has_input_focus(window);
}

namespace {

const char* whose(SDL_Window* focus, SDL_Window* window)
{
    if (focus == nullptr) {
        return "none";
    }
    return focus == window ? "ours" : "another window";
}

// The 2 s grace of FocusWatch, in nanoseconds.
constexpr Uint64 grace_ns = 2000000000;

} // namespace

std::string focus_text(SDL_Window* window)
{
    if (window == nullptr) {
        return "no window";
    }
    const SDL_WindowFlags flags = SDL_GetWindowFlags(window);
    char text[256];
    std::snprintf(text, sizeof text,
                  "SDL's keyboard focus %s, mouse focus %s, input-focus flag %d, mouse-focus flag %d, relative %d",
                  whose(SDL_GetKeyboardFocus(), window), whose(SDL_GetMouseFocus(), window),
                  (flags & SDL_WINDOW_INPUT_FOCUS) != 0 ? 1 : 0, (flags & SDL_WINDOW_MOUSE_FOCUS) != 0 ? 1 : 0,
                  SDL_GetWindowRelativeMouseMode(window) ? 1 : 0);
    return text;
}

// There are three cases. SDL's focus is present: true, and the timer is cleared. The window is not
// in front: false, and the timer is cleared. The window is in front without SDL's focus: false
// until the grace has passed since it was first seen so, then true.
bool FocusWatch::keyboard_ours()
{
    if (has_keyboard_focus(window)) {
        since = 0;
        return true;
    }
    if (!has_input_focus(window)) {
        since = 0;
        return false;
    }
    const Uint64 now = SDL_GetTicksNS();
    if (since == 0) {
        // A since of 0 means no timing is under way, so a tick reading of exactly 0 is stored as 1
        // to keep the timer running.
        since = now == 0 ? 1 : now;
    }
    // For example, first seen at 5.0 s and asked at 6.5 s: 1.5 s is under 2 s, so false. Asked at
    // 7.0 s, it is true.
    if (now - since < grace_ns) {
        return false;
    }
    // told is never cleared, so the line is logged at most once for each watch, even across later
    // lapses.
    if (!told) {
        std::printf("kv3: focus: the window has been in front 2 s and SDL still has not noted it: the keyboard "
                    "taken on the system's word; the mouse still waits on SDL (%s)\n",
                    focus_text(window).c_str());
        std::fflush(stdout);
        told = true;
    }
    return true;
}

} // namespace sdlfe
