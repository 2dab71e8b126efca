// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef STARTUP_FOCUS_WATCH_H
#define STARTUP_FOCUS_WATCH_H

#include <string>

#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_video.h>

namespace sdlfe {

// Diagnostics of a window's keyboard and mouse focus. They call SDL's window
// queries, so they belong on the thread that runs SDL's events.

bool has_input_focus(SDL_Window* window);

// SDL's keyboard focus is this window, and the window is in front.
bool has_keyboard_focus(SDL_Window* window);

// One line on who has SDL's keyboard and mouse focus, the window's two focus
// flags and its relative mouse mode; "no window" for null.
std::string focus_text(SDL_Window* window);

// Some window managers bring a window to the front without SDL ever noting
// the keyboard focus. After 2 s in front without it, the watch takes the
// system's word for it (and logs that once).
struct FocusWatch {
    SDL_Window* window = nullptr;
    Uint64 since = 0; // SDL_GetTicksNS when first seen in front without focus
    bool told = false;

    bool keyboard_ours();
};

} // namespace sdlfe

#endif
