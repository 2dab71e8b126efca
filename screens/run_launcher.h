#ifndef SCREENS_RUN_LAUNCHER_H
#define SCREENS_RUN_LAUNCHER_H

#include "screens/run_exit.h"
#include "startup/launcher_options.h"

#include <string>

struct SDL_Window;

namespace sdlfe {


// The launcher's whole run between start-up and the end of the program.
LauncherExit run_launcher(const LauncherOptions& options);

} // namespace sdlfe

#endif
