// Stand-ins for the game page and the find, confirm, work, notes, data,
// update and copies screens: they add no buttons until their own builders
// land.
#include "screens/launcher.h"

namespace sdlfe {

void Launcher::build_game_page() {}
void Launcher::build_other_screen() {}

} // namespace sdlfe
