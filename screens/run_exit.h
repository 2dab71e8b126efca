// How a launcher run ends: what the run loop hands to the end of the run.
#ifndef SCREENS_RUN_EXIT_H
#define SCREENS_RUN_EXIT_H

#include <string>

struct SDL_Window;

namespace sdlfe {

// Set by the press or the job that ends the run; the run loop stops once
// `quit` is set and hands the rest to the end of the run (launcher_end.h).
struct RunExit {
    int exit_kind = 0;
    std::string exit_text;
    SDL_Window* exit_window = nullptr;
    bool quit = false;
};

} // namespace sdlfe

#endif
