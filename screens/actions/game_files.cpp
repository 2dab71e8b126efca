// The main game's and the expansion's game files through their own
// program: a look at a picked place, an add from the player's disc, the
// GAME FILES screen, and what is said when a program is too old to serve
// these asks.
#include "screens/launcher.h"

#include "upgrades/run_games.h"

#include <cstdio>

namespace sdlfe {

namespace {

std::string name_of(int game) { return upgrades::update::game_row(upgrades::update::to_game(game)).name; }

} // namespace

void Launcher::look_at(const std::string& path)
{
    jobs.set_found_where(path);
    const int g = selected_game == 1 ? 1 : 0;
    if (!status_read(g) || games[static_cast<std::size_t>(g)].status.setup < 1) {
        not_served_here(g, 0);
        return;
    }
    served_work(job_look, "LOOKING AT YOUR GAME", {"--look", path}, -1);
}

void Launcher::add_from_disc(const std::string& path)
{
    if (screen != ScreenKind::confirm) {
        confirm_from = static_cast<int>(screen);
    }
    const int g = selected_game == 1 ? 1 : 0;
    jobs.set_lacked_music_before(g == 1 ? expansion_no_music : kv3_no_music);
    const orvex::GameStatus& said = games[static_cast<std::size_t>(g)].status;
    if (!status_read(g) || said.setup <= 0 || said.play <= 0) {
        not_served_here(g, 0);
        return;
    }
    served_work(job_add_from_disc, "ADDING FROM YOUR DISC", {"--add", path}, -1);
}

void Launcher::open_game_files(int game)
{
    if (!game_of_run(game)) {
        return;
    }
    const auto i = static_cast<std::size_t>(game);
    const bool from_page = screen == ScreenKind::game_page;
    if (game >= 2) {
        if (!status_read(game) || games[i].status.setup < 1) {
            return;
        }
        open_kit_files(game, false);
        return_page = from_page ? game : -1;
        build_screen();
        return;
    }
    if (games[i].program.empty()) {
        return;
    }
    if (!status_covers(game, "")) {
        // Once its status is in, the same press opens the screen.
        not_served_here(game, id_set_up_base + game);
        return;
    }
    selected_game = game;
    files_game = -1;
    if (game == 1) {
        check_expansion_contents();
    }
    status.clear();
    files_from_button = true;
    screen = ScreenKind::find;
    return_page = from_page ? game : -1;
    build_screen();
}

void Launcher::not_served_here(int game, int press)
{
    if (!game_of_run(game)) {
        return;
    }
    if (!status_read(game)) {
        check_program(game, press);
        return;
    }
    const bool offered = games[static_cast<std::size_t>(game)].check.state == 3;
    std::printf("kv3: launcher: %s does not set up its game files here: %s\n", name_of(game).c_str(),
                offered ? "its update offered" : "said");
    std::fflush(stdout);
    if (offered && jobs.work() == nullptr) {
        // A newer program serves the setup.
        install_or_update(game);
        return;
    }
    problem("This " + name_of(game) + " is older than the launcher: update it to set up its game files.");
    screen = ScreenKind::main;
    build_screen();
}

} // namespace sdlfe
