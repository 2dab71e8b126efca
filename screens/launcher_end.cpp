/*
 * Carries out the end of a launcher run from a LauncherEnd that the caller fills. end_launcher
 * sets the closing flag first, then joins, waits on, calls or destroys each part in a fixed order.
 * It passes over any null pointer, empty callback or thread that is not joinable.
 */
#include "screens/launcher_end.h"

#include "net/closing.h"

#include <SDL3/SDL_render.h>
#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>

namespace sdlfe {

namespace {

void join(std::thread* thread)
{
    if (thread != nullptr && thread->joinable()) {
        thread->join();
    }
}

void join_all(std::span<std::thread> threads)
{
    for (std::thread& thread : threads) {
        join(&thread);
    }
}

void run(const std::function<void()>& step)
{
    if (step) {
        step();
    }
}

} // namespace

int wait_for_asks(const std::function<bool()>& unfinished, int tries, Uint32 step_ms)
{
    int waits = 0;
    // An empty callback or tries of 0 skips the wait. With the defaults, the wait is at most 100
    // looks 10 ms apart, about one second.
    while (unfinished && waits < tries && unfinished()) {
        SDL_Delay(step_ms);
        ++waits;
    }
    return waits;
}

void end_launcher(LauncherEnd& end)
{
    set_closing(true);
    join(end.catalog_fetch);
    wait_for_asks(end.asks_unfinished, end.tries, end.step_ms);
    run(end.end_games_check);
    run(end.end_self_check);
    run(end.remove_event_watch);
    run(end.shutdown_ui);
    // The renderer is destroyed before its window, and each handle is set to null through its
    // pointer, so the owner sees it gone.
    if (end.renderer != nullptr && *end.renderer != nullptr) {
        SDL_DestroyRenderer(*end.renderer);
        *end.renderer = nullptr;
    }
    if (end.window != nullptr && *end.window != nullptr) {
        SDL_DestroyWindow(*end.window);
        *end.window = nullptr;
    }
    join_all(end.status_threads);
    if (end.count_threads != nullptr) {
        join_all(*end.count_threads);
    }
    if (end.sounds != nullptr) {
        end.sounds->close();
    }
}

} // namespace sdlfe
