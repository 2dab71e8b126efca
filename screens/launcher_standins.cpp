// Stand-ins for the screens' actions, the games' status asks, the catalog
// and the background checks, under the names they will have. Each keeps the
// launcher's state as it is, except activate, which plays the press sound.
#include "screens/launcher.h"

#include "ui/menu_sounds.h"

namespace sdlfe {

// Every press sounds, except the per-game ids 110 + i and 120 + i, which
// the dispatcher keeps silent.
void Launcher::activate(int id)
{
    if (id < 110 || id >= 130) {
        play_menu_sound(sounds, 1);
    }
}
void Launcher::picked(int, const std::string&) { build_screen(); }
void Launcher::finish_work() {}
void Launcher::job_tick() {}
void Launcher::watch_games() {}
void Launcher::show_vulkan_problem() {}
// Discovery proper is still to come: only the programs given at start are known.
void Launcher::find_games() { take_given_programs(); }
void Launcher::find_kv3_install() {}
void Launcher::find_expansion_install() {}
void Launcher::check_expansion_contents() {}
void Launcher::check_kv3_contents() {}
void Launcher::take_later_asks(bool) {}
void Launcher::start_games_check() {}
void Launcher::start_self_check() {}
void Launcher::take_games_check() {}
void Launcher::start_catalog_fetch(const char*) {}
void Launcher::send_counts(bool) {}
void Launcher::open_game_page(int game)
{
    screen = ScreenKind::game_page;
    page_game = game;
}
void Launcher::found_texts() {}
std::vector<std::string> Launcher::expansion_lines() { return {}; }
void Launcher::open_launcher_update() { screen = ScreenKind::update; }
void Launcher::check_for_updates() {}
void Launcher::open_kit_files(int game, bool)
{
    screen = ScreenKind::find;
    files_game = game;
}
void Launcher::find_copies() {}
void Launcher::open_game_files(int game) { open_kit_files(game, true); }
void Launcher::add_from_disc(const std::string&) {}
void Launcher::look_at(const std::string&) {}
void Launcher::kit_look(const std::string&) {}
void Launcher::open_update_all()
{
    update_all_state = 1;
    update_all_rows.clear();
    if (launcher_update) {
        update_all_rows.push_back(UpdateAllRow{});
    }
}

} // namespace sdlfe

namespace sdlfe {

// Stand-in: the launcher's own releases are not asked yet, so the verdict is
// that of no answers: they could not be checked.
upgrades::update::Verdict check_launcher_update(const std::string& version)
{
    return upgrades::update::judge_here(version, {});
}

} // namespace sdlfe
