#include "ui/run_launcher.h"

namespace sdlfe {

// The window, the screens and the main loop are not built yet: the run ends
// at once.
LauncherExit run_launcher(const LauncherOptions& /*options*/)
{
    return LauncherExit{};
}

} // namespace sdlfe
