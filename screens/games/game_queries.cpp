// The yes/no and index questions that the screens ask about the games.
#include "screens/games/game_queries.h"

#include "screens/launcher.h"

#include "upgrades/releases/game_assets.h"
#include "upgrades/run_games.h"

namespace sdlfe {

GameQueries::GameQueries(const Launcher& launcher)
    : launcher(launcher)
{
}

// The bounds are checked before checks is asked, so a negative or too large index gives false
// rather than a bad index.
bool GameQueries::status_read(int game) const
{
    return game >= 0 && static_cast<std::size_t>(game) < max_games &&
           launcher.checks.status_answered(static_cast<std::size_t>(game));
}

// True only when there is an answered status with setup above 0, the catalog row lists original or
// compact sources, and originals_for finds some for the status's version.
bool GameQueries::has_original_sources(int game) const
{
    if (!game_of_run(game) || !status_read(game)) {
        return false;
    }
    const upgrades::update::CatalogGame& row = upgrades::update::catalog_game(upgrades::update::to_game(game));
    const orvex::GameStatus& status = launcher.games[static_cast<std::size_t>(game)].status;
    if ((row.original.empty() && row.compact.empty()) || status.setup <= 0) {
        return false;
    }
    return !upgrades::update::originals_for(row, status.version).empty();
}

// Games 0 and 1 count as available once they have a program, without waiting for a status. The
// other games need an answered status with setup above 0.
bool GameQueries::item_available(int game) const
{
    if (game < 0 || static_cast<std::size_t>(game) >= max_games) {
        return false;
    }
    if (game <= 1) {
        return !launcher.games[static_cast<std::size_t>(game)].program.empty();
    }
    return status_read(game) && launcher.games[static_cast<std::size_t>(game)].status.setup > 0;
}

// Gives -1 off the find screen. A kept files game wins; otherwise the selected game is used only
// when the files view came from its button.
int GameQueries::find_screen_game() const
{
    if (launcher.view.screen != ScreenKind::find) {
        return -1;
    }
    if (launcher.actions.kept.files_game >= 0) {
        return launcher.actions.kept.files_game;
    }
    return launcher.actions.kept.files_from_button ? launcher.selected_game : -1;
}

bool GameQueries::selected_sets_up() const
{
    return status_read(launcher.selected_game) &&
           launcher.games[static_cast<std::size_t>(launcher.selected_game)].status.setup > 0;
}

// Games 0 and 1 come from the found installs. The others use their status's folder only when
// files_state is 1 and the note does not say the search found files that are not set up yet.
std::string GameQueries::game_files_folder(int game) const
{
    if (game == 0) {
        return launcher.installs.kv3_install.found ? launcher.installs.kv3_install.folder : "";
    }
    if (game == 1) {
        return launcher.installs.expansion_folder;
    }
    if (!status_read(game)) {
        return "";
    }
    const orvex::GameStatus& status = launcher.games[static_cast<std::size_t>(game)].status;
    if (status.files_state == 1 && status.note != "found by the search, not set up yet") {
        return status.files_where;
    }
    return "";
}

// -1 means the screen is about no single game. usual is the kept files game, or the selected game
// when none is kept.
int GameQueries::screen_game() const
{
    const int usual = launcher.actions.kept.files_game >= 0 ? launcher.actions.kept.files_game : launcher.selected_game;
    switch (launcher.view.screen) {
    case ScreenKind::main:
    case ScreenKind::update:
        return -1;
    case ScreenKind::confirm:
        switch (launcher.view.confirm_kind) {
        case ConfirmKind::vulkan:
        case ConfirmKind::from_someone:
            return -1;
        case ConfirmKind::place:
            return launcher.actions.kept.place_game;
        case ConfirmKind::no_music:
            return launcher.selected_game;
        case ConfirmKind::needs:
            return launcher.actions.kept.needs_game;
        default:
            return usual;
        }
    case ScreenKind::work:
        if (launcher.jobs.work() == nullptr) {
            return usual;
        }
        // A launcher update or a file check belongs to no game, an install to its job's game, and
        // an uninstall to the page's game.
        switch (launcher.jobs.work()->kind) {
        case Launcher::job_launcher_update:
        case Launcher::job_file_check:
            return -1;
        case Launcher::job_install:
            return launcher.jobs.job_game();
        case Launcher::job_uninstall:
            return launcher.view.page.game;
        default:
            return usual;
        }
    case ScreenKind::game_page:
        return launcher.view.page.game;
    default:
        return usual;
    }
}

// Gives 0 for a game outside the run or when the catalog has no asset for the checked release and
// platform.
std::uint64_t GameQueries::package_size(int game) const
{
    if (!game_of_run(game) || static_cast<std::size_t>(game) >= max_games) {
        return 0;
    }
    const upgrades::update::GameVerdict& check = launcher.games[static_cast<std::size_t>(game)].check;
    const upgrades::update::Asset* package = upgrades::update::game_asset(game, check.release, check.platform);
    return package != nullptr ? package->size : 0;
}

bool GameQueries::game_running(int game) const
{
    return game >= 0 && static_cast<std::size_t>(game) < max_games &&
           launcher.running[static_cast<std::size_t>(game)].process != nullptr;
}

// Until kv1's status is answered with setup above 0, the kv1_game option is used. After that, only
// files_state 1 without the found_not_set_up note gives the status's folder; otherwise the answer
// is empty.
std::string GameQueries::kv1_folder_by_status() const
{
    const orvex::GameStatus& status = launcher.games[2].status;
    if (!launcher.checks.status_answered(2) || status.setup <= 0) {
        return launcher.options.kv1_game;
    }
    if (status.files_state != 1 || status.note == orvex::found_not_set_up) {
        return {};
    }
    return status.files_where;
}

} // namespace sdlfe
