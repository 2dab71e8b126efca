// Stand-ins, under the names they will have, for the install and
// original-file actions that the run loop calls once their conditions hold.
// Each leaves the launcher's state as it is.
#include "screens/launcher.h"

namespace sdlfe {

void Launcher::install_or_update(int) {}
void Launcher::check_needs(int, bool) {}
bool Launcher::get_original(int) { return false; }

} // namespace sdlfe

namespace sdlfe {

bool Launcher::ask_later(int game, int, bool)
{
    return game >= 0 && static_cast<std::size_t>(game) < max_games && !programs[static_cast<std::size_t>(game)].empty();
}
void Launcher::find_game(int, bool) {}

} // namespace sdlfe
