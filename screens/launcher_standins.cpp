// Stand-ins for the screens' actions, the games' status asks, the catalog
// and the background checks, under the names they will have. Each keeps the
// launcher's state as it is.
#include "screens/launcher.h"

#include "ui/menu_sounds.h"

namespace sdlfe {

void Launcher::picked(int, const std::string&) { build_screen(); }
void Launcher::watch_games() {}
void Launcher::show_vulkan_problem() {}
void Launcher::open_kit_files(int game, bool)
{
    screen = ScreenKind::find;
    files_game = game;
}
void Launcher::open_game_files(int game) { open_kit_files(game, true); }
void Launcher::add_from_disc(const std::string&) {}
void Launcher::look_at(const std::string&) {}
void Launcher::kit_look(const std::string&) {}
void Launcher::start_catalog_game(int, bool) {}
void Launcher::play() {}
void Launcher::play_expansion() {}
void Launcher::start_game(bool) {}
void Launcher::check_program(int, int) {}
void Launcher::not_served_here(int, int) {}
void Launcher::install_found() {}
void Launcher::install_file_go() {}
void Launcher::ask_install_place(int) {}
void Launcher::install_game_now(int) {}
void Launcher::install_next_queued() {}

// The ends of the install and the originals jobs, and what a finished job
// goes on with. Without movies to convert, the movie step goes on at once.
void Launcher::finish_install(const own::Result&) {}
void Launcher::finish_originals(const own::Result&) {}
void Launcher::use_install_copy(const std::string&, const std::string&, const std::string&) {}
void Launcher::use_expansion_copy(const std::string&, const std::string&) {}
void Launcher::play_after_setup(const std::string&) {}
void Launcher::convert_movies(std::function<void()> then)
{
    if (then) {
        then();
    }
}

} // namespace sdlfe
