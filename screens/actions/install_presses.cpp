// The questions before an install: where the game goes, and whether the
// games it needs are installed with it.
#include "screens/actions/actions.h"

#include "games/games_folder.h"
#include "screens/launcher.h"
#include "screens/log_line.h"
#include "upgrades/run_games.h"

namespace sdlfe {

namespace {

using enum Launcher::ActionId;

// The needs question is over; its game may still get its place question.
void needs_answered(Launcher& launcher)
{
    // Clearing needs_game closes the question for good: install_needs returns at once while it is
    // -1, so a repeated answer does nothing.
    launcher.actions.kept.needs_game = -1;
    launcher.view.confirm_kind = Launcher::ConfirmKind::none;
}

} // namespace

void Actions::place_picker()
{
    launcher.notice(
        "Pick where the game goes. A folder that holds other files gets a folder of the game's own inside it.");
    launcher.want_folder_picker(id_place_picker);
}

void Actions::download_here()
{
    const int g = kept.place_game;
    // A place_game below 0 means no place question is under way. The upper bound keeps the index
    // inside the update catalog's games.
    if (g < 0 || g >= static_cast<int>(upgrades::update::game_count())) {
        return;
    }
    // With no folder picked, no game folder is made and the install goes ahead as install_game_now
    // sets it.
    if (!kept.picked_place.empty()) {
        std::string error;
        if (!games::make_game_folder(kept.picked_place, g, error)) {
            launcher.problem("Nothing was installed: " + error + ".");
            log_line("kv3: launcher: %s\n", launcher.view.status);
            launcher.builder.build_screen();
            return;
        }
    }
    install_game_now(g);
}

void Actions::install_needs()
{
    const int h = kept.needs_game;
    // While a job runs, the answer is ignored and nothing kept here changes.
    if (h < 0 || launcher.jobs.work() != nullptr) {
        return;
    }
    if (kept.needs.empty()) {
        needs_answered(launcher);
        launcher.view.screen = Launcher::ScreenKind::main;
        if (!kept.needs_only) {
            ask_install_place(h);
        } else {
            launcher.builder.build_screen();
        }
        return;
    }
    launcher.jobs.start_job_meter(upgrades::update::catalog_game(upgrades::update::to_game(h)).name,
                                  launcher.job_ends.needs_plan(h));
    // The needed games go first and the asking game goes last. For example, needs {3, 4} for game
    // 5 queue {3, 4, 5}, or only {3, 4} with needs_only.
    kept.install_queue = kept.needs;
    if (!kept.needs_only) {
        kept.install_queue.push_back(h);
    }
    kept.needs.clear();
    needs_answered(launcher);
    // This makes a later download_here return at once instead of installing this game again.
    kept.place_game = -1;
    install_next_queued();
}

} // namespace sdlfe
