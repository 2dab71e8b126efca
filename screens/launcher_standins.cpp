// Stand-ins for the screens' actions, the games' status asks, the catalog
// and the background checks, under the names they will have. Each keeps the
// launcher's state as it is.
#include "screens/launcher.h"

#include "ui/menu_sounds.h"

namespace sdlfe {

void Launcher::picked(int, const std::string&) { build_screen(); }
void Launcher::open_game_files(int game) { open_kit_files(game, true); }
void Launcher::add_from_disc(const std::string&) {}
void Launcher::look_at(const std::string&) {}
void Launcher::not_served_here(int, int) {}
void Launcher::install_file_go() {}

} // namespace sdlfe
