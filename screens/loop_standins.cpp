// Stand-ins, under the names they will have, for the install and
// original-file actions that the run loop calls once their conditions hold.
// Each leaves the launcher's state as it is.
#include "screens/launcher.h"

namespace sdlfe {

void Launcher::install_or_update(int) {}
void Launcher::check_needs(int, bool) {}
bool Launcher::get_original(int) { return false; }

} // namespace sdlfe
