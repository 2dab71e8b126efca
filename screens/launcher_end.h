#ifndef SCREENS_LAUNCHER_END_H
#define SCREENS_LAUNCHER_END_H

#include "ui/menu_sounds.h"

#include <SDL3/SDL_stdinc.h>

#include <functional>
#include <span>
#include <thread>
#include <vector>

struct SDL_Renderer;
struct SDL_Window;

namespace sdlfe {

// What the end of a launcher run goes through, by role. Every part may be
// missing (null or empty); it is then passed over.
struct LauncherEnd {
    std::thread* catalog_fetch = nullptr;
    // True while some detached status ask has not finished.
    std::function<bool()> asks_unfinished;
    // How long unfinished detached asks are given: `tries` looks,
    // `step_ms` apart. Asks still running then finish on their own.
    int tries = 100;
    Uint32 step_ms = 10;
    // Each takes its check record out, joins its thread and frees it.
    std::function<void()> end_games_check;
    std::function<void()> end_self_check;
    std::function<void()> remove_event_watch;
    std::function<void()> shutdown_ui;
    SDL_Renderer** renderer = nullptr;
    SDL_Window** window = nullptr;
    std::span<std::thread> status_threads;
    std::vector<std::thread>* count_threads = nullptr;
    MenuSounds* sounds = nullptr;
};

// Gives unfinished asks up to `tries` looks; returns the number of waits.
int wait_for_asks(const std::function<bool()>& unfinished, int tries, Uint32 step_ms);

// Ends a launcher run in its fixed order: the closing flag first, so every
// ask and child program that a thread waits on ends; then the catalog
// fetch, the detached asks (a bounded wait), the games check, the self
// check, the event watch, the UI, the renderer and then the window, the
// status threads, the count threads and last the menu sounds.
void end_launcher(LauncherEnd& end);

} // namespace sdlfe

#endif
