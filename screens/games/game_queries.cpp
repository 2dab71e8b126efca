// The yes/no and index questions that the screens ask about the games, and
// the per-game state that start-up knows before discovery runs.
#include "screens/launcher.h"

#include "upgrades/releases/game_assets.h"
#include "upgrades/run_games.h"

namespace sdlfe {

void Launcher::take_given_programs()
{
    const std::string* const given[] = {&options.kv3_program,  &options.qm_program,  &options.kv1_program,
                                        &options.kv1r_program, &options.osr_program, &options.osrm_program};
    for (std::size_t i = 0; i < 6; ++i) {
        games[i].program = *given[i];
        games[i].program_given = !games[i].program.empty();
        if (games[i].program_given) {
            games[i].install_kind = install_beside;
        }
    }
    kv1_program_known = !games[2].program.empty();
}

bool Launcher::status_read(int game) const
{
    return game >= 0 && static_cast<std::size_t>(game) < max_games &&
           checks.status_answered(static_cast<std::size_t>(game));
}

bool Launcher::has_original_sources(int game) const
{
    if (!game_of_run(game) || !status_read(game)) {
        return false;
    }
    const upgrades::update::CatalogGame& row = upgrades::update::catalog_game(upgrades::update::to_game(game));
    const orvex::GameStatus& status = games[static_cast<std::size_t>(game)].status;
    if ((row.original.empty() && row.compact.empty()) || status.setup <= 0) {
        return false;
    }
    return !upgrades::update::originals_for(row, status.version).empty();
}

bool Launcher::item_available(int game) const
{
    if (game < 0 || static_cast<std::size_t>(game) >= max_games) {
        return false;
    }
    if (game <= 1) {
        return !games[static_cast<std::size_t>(game)].program.empty();
    }
    return status_read(game) && games[static_cast<std::size_t>(game)].status.setup > 0;
}

int Launcher::find_screen_game() const
{
    if (view.screen != ScreenKind::find) {
        return -1;
    }
    if (actions.kept.files_game >= 0) {
        return actions.kept.files_game;
    }
    return actions.kept.files_from_button ? selected_game : -1;
}

bool Launcher::selected_sets_up() const
{
    return status_read(selected_game) && games[static_cast<std::size_t>(selected_game)].status.setup > 0;
}

std::string Launcher::game_files_folder(int game) const
{
    if (game == 0) {
        return kv3_install.found ? kv3_install.folder : "";
    }
    if (game == 1) {
        return expansion_folder;
    }
    if (!status_read(game)) {
        return "";
    }
    const orvex::GameStatus& status = games[static_cast<std::size_t>(game)].status;
    if (status.files_state == 1 && status.note != "found by the search, not set up yet") {
        return status.files_where;
    }
    return "";
}

} // namespace sdlfe
