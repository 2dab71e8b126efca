// How a launcher run ends: what the run loop hands to the end of the run.
#ifndef SCREENS_RUN_EXIT_H
#define SCREENS_RUN_EXIT_H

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

// Set by the press or the job that ends the run; the run loop stops once
// `quit` is set and hands the rest to the end of the run (launcher_end.h).
struct RunExit {
    LauncherExit exit;
    bool quit = false;
};

} // namespace sdlfe

#endif
