/*
 * Passes the launcher's window on to the game: kv3.cfg gets the install folder first, then the
 * launcher's event watch, UI and renderer are torn down, and the window pointer moves into the
 * exit record.
 */
#include "screens/window_handover.h"

#include "games/kv3_cfg.h"
#include "screens/launcher.h"

#include <SDL3/SDL.h>

#include <cstdio>

namespace sdlfe {

void hand_window_over(Launcher& launcher)
{
    set_cfg_install(launcher.options.write_dir, launcher.run_exit.exit.text);
    SDL_RemoveEventWatch(&Launcher::on_window_event, &launcher);
    launcher.ui.shutdown();
    // The renderer can already be null; it is destroyed here so that nothing of the launcher's
    // still draws into the window the game takes.
    if (launcher.renderer != nullptr) {
        SDL_DestroyRenderer(launcher.renderer);
        launcher.renderer = nullptr;
    }
    SDL_FlushEvents(SDL_EVENT_WINDOW_FIRST, SDL_EVENT_WINDOW_LAST);
    launcher.run_exit.exit.window = launcher.window;
    launcher.window = nullptr;
    if (launcher.run_exit.exit.window != nullptr) {
        std::printf("kv3: launcher: its window goes on to the game\n");
        std::fflush(stdout);
    }
}

} // namespace sdlfe
