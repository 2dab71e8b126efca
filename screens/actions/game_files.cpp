// The main game's and the expansion's game files through their own
// program: a look at a picked place, an add from the player's disc, the
// GAME FILES screen, and what is said when a program is too old to serve
// these asks.
#include "screens/launcher.h"

#include "upgrades/run_games.h"

#include <cstdio>

namespace sdlfe {

namespace {

// The name comes from the game's row in the update table.
std::string name_of(int game) { return upgrades::update::game_row(upgrades::update::to_game(game)).name; }

} // namespace

void Actions::look_at(const std::string& path)
{
    // The path is recorded before the status check, so it is kept even when the program cannot
    // serve the look.
    launcher.jobs.set_found_where(path);
    const int g = launcher.selected_game == 1 ? 1 : 0;
    // A look needs a read status with setup of at least 1; otherwise not_served_here is called
    // with no press to repeat.
    if (!launcher.queries.status_read(g) || launcher.games[static_cast<std::size_t>(g)].status.setup < 1) {
        not_served_here(g, 0);
        return;
    }
    launcher.job_ends.served_work(Launcher::job_look, "LOOKING AT YOUR GAME", {"--look", path}, -1);
}

void Actions::add_from_disc(const std::string& path)
{
    // The calling screen is recorded only when it is not the confirm screen itself, so a pick made
    // from the missing-music question keeps the screen that came before it.
    if (launcher.view.screen != Launcher::ScreenKind::confirm) {
        launcher.view.confirm_from = static_cast<int>(launcher.view.screen);
    }
    const int g = launcher.selected_game == 1 ? 1 : 0;
    // Whether the music was missing before the add is recorded, so the result can be compared
    // after the job.
    launcher.jobs.set_lacked_music_before(g == 1 ? launcher.play_options.expansion_no_music
                                                 : launcher.play_options.kv3_no_music);
    const orvex::GameStatus& said = launcher.games[static_cast<std::size_t>(g)].status;
    // Unlike a look, an add from disc needs both setup and play to be above 0.
    if (!launcher.queries.status_read(g) || said.setup <= 0 || said.play <= 0) {
        not_served_here(g, 0);
        return;
    }
    launcher.job_ends.served_work(Launcher::job_add_from_disc, "ADDING FROM YOUR DISC", {"--add", path}, -1);
}

void Actions::open_game_files(int game)
{
    if (!game_of_run(game)) {
        return;
    }
    const auto i = static_cast<std::size_t>(game);
    const bool from_page = launcher.view.screen == Launcher::ScreenKind::game_page;
    // Games from index 2 on are catalog games and open through their kit instead of the find
    // screen.
    if (game >= 2) {
        if (!launcher.queries.status_read(game) || launcher.games[i].status.setup < 1) {
            return;
        }
        launcher.job_ends.open_kit_files(game, false);
        launcher.view.return_page = from_page ? game : -1;
        launcher.builder.build_screen();
        return;
    }
    if (launcher.games[i].program.empty()) {
        return;
    }
    // The press is passed on, so the same button can open the screen once the program's status is
    // in.
    if (!launcher.queries.status_covers(game, "")) {
        // Once its status is in, the same press opens the screen.
        not_served_here(game, Launcher::id_set_up_base + game);
        return;
    }
    launcher.selected_game = game;
    // A files_game of -1 marks the main game or the expansion. files_from_button makes search
    // offer the copies screen rather than use a found copy.
    kept.files_game = -1;
    if (game == 1) {
        launcher.finder.check_expansion_contents();
    }
    launcher.view.status.clear();
    kept.files_from_button = true;
    launcher.view.screen = Launcher::ScreenKind::find;
    launcher.view.return_page = from_page ? game : -1;
    launcher.builder.build_screen();
}

void Actions::not_served_here(int game, int press)
{
    if (!game_of_run(game)) {
        return;
    }
    // If no status has been read yet, the program is checked first, carrying the press along.
    if (!launcher.queries.status_read(game)) {
        launcher.job_ends.check_program(game, press);
        return;
    }
    // State 3 is the same value that check_needs treats as installable.
    const bool offered = launcher.games[static_cast<std::size_t>(game)].check.state == 3;
    std::printf("kv3: launcher: %s does not set up its game files here: %s\n", name_of(game).c_str(),
                offered ? "its update offered" : "said");
    std::fflush(stdout);
    // The update is started only when no job is running; otherwise the player is told to update.
    if (offered && launcher.jobs.work() == nullptr) {
        // A newer program serves the setup.
        install_or_update(game);
        return;
    }
    launcher.problem("This " + name_of(game) + " is older than the launcher: update it to set up its game files.");
    launcher.view.screen = Launcher::ScreenKind::main;
    launcher.builder.build_screen();
}

} // namespace sdlfe
