// The presses of a game-indexed range of ids: a game's card, its files and
// its page, and the ticks of the UPDATE ALL box's rows.
#include "screens/actions/actions.h"

#include "screens/launcher.h"
#include "screens/log_line.h"
#include "upgrades/run_games.h"

namespace sdlfe {

namespace {

using enum Launcher::ActionId;

// The game's original files may be fetched again: its last try and its
// last words are forgotten.
void forget_originals_try(Launcher& launcher, int game)
{
    const auto slot = static_cast<std::size_t>(game);
    if (slot < max_games) {
        launcher.games[slot].original_tried = false;
        launcher.games[slot].originals_problem.clear();
    }
}

} // namespace

void Actions::get_game(int game)
{
    // GET on a card may be the files card of a game that needs this one.
    const int id = id_get_base + game;
    const auto n = upgrades::update::game_count();
    for (std::size_t j = 0; j < n; ++j) {
        if (launcher.builder.cards.files_card(static_cast<int>(j)).id == id) {
            check_needs(static_cast<int>(j), true);
            return;
        }
    }
    install_or_update(game);
}

void Actions::set_up_game(int game)
{
    open_game_files(game);
}

void Actions::game_files(int game)
{
    const auto slot = static_cast<std::size_t>(game);
    const bool noted = slot < max_games && !launcher.games[slot].originals_problem.empty();
    if (noted || !launcher.queries.has_original_sources(game)) {
        open_game_files(game);
        return;
    }
    if (launcher.job_refused("GET GAME FILES")) {
        return;
    }
    forget_originals_try(launcher, game);
    kept.originals_on_card = true;
    if (!launcher.job_ends.get_original(game)) {
        kept.originals_on_card = false;
        launcher.builder.build_screen();
    }
}

void Actions::download_originals()
{
    const int g = launcher.queries.find_screen_game();
    if (g < 0 || launcher.job_refused("DOWNLOAD THE GAME FILES")) {
        return;
    }
    forget_originals_try(launcher, g);
    launcher.view.status.clear();
    kept.originals_on_card = false;
    if (!launcher.job_ends.get_original(g)) {
        launcher.view.screen = Launcher::ScreenKind::main;
        launcher.builder.build_screen();
    }
}

void Actions::tick_row(int row_index)
{
    Launcher::UpdateAllRow& row = launcher.view.update_all.rows[static_cast<std::size_t>(row_index)];
    if (row.running) {
        return;
    }
    row.ticked = !row.ticked;
    launcher.view.focus_id = id_tick_base + row_index;
    log_line("kv3: launcher: update all: %s %s\n", row.name, row.ticked ? "ticked" : "unticked");
    launcher.builder.build_screen();
}

void Actions::play_catalog(int game)
{
    launcher.selected_game = 0;
    if (launcher.finder.look_again_if_gone(game)) {
        launcher.builder.build_screen();
    } else {
        launcher.play_flow.start_catalog_game(game, false);
    }
}

void Actions::open_page(int game)
{
    launcher.builder.open_game_page(game);
}

} // namespace sdlfe
