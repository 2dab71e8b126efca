#ifndef SCREENS_RUN_LAUNCHER_H
#define SCREENS_RUN_LAUNCHER_H

#include "startup/launcher_options.h"

#include <string>

struct SDL_Window;

namespace sdlfe {

// How the launcher's run ended.
struct LauncherExit {
    // 0: the launcher simply ended; 1: it hands over to the game.
    int kind = 0;
    // With kind 1, the main game's install folder.
    std::string text;
    // With kind 1 after a normal loop, the launcher's window left open.
    SDL_Window* window = nullptr;
};

// The launcher's whole run between start-up and the end of the program.
LauncherExit run_launcher(const LauncherOptions& options);

} // namespace sdlfe

#endif
