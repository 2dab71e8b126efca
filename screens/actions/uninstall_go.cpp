// The game page's UNINSTALL presses: the launcher's own copy, with or without
// the original game files it was made from, or a copy installed another way
// (to the trash, or by its own uninstaller), as one background job.
#include "screens/launcher.h"

#include <cstdio>

#include "screens/jobs/job_bodies.h"
#include "screens/view/text_forms.h"
#include "upgrades/run_games.h"

namespace sdlfe {

void Actions::uninstall_go(bool with_files)
{
    const int g = launcher.view.page.game;
    if (!game_of_run(g) || launcher.jobs.work() != nullptr) {
        return;
    }
    const auto i = static_cast<std::size_t>(g);
    UninstallJob job;
    if (launcher.view.page.knows_removal) {
        if (launcher.games[i].linked_program.empty() || launcher.games[i].removal.kind == 0) {
            return;
        }
        // A run no player watches never touches the desktop's trash.
        if (launcher.options.hidden && !launcher.options.script.trash) {
            return;
        }
        job.linked_program = launcher.games[i].linked_program;
        job.removal = launcher.games[i].removal;
        job.own_trash = launcher.options.script.trash;
    } else if (!launcher.games[i].record_found) {
        return;
    }
    job.name = upgrades::update::game_row(upgrades::update::to_game(g)).name;
    // Its files would go from under it, and a copy still open may not move
    // to the trash at all: it waits for the game to close, as an update does.
    if (launcher.queries.game_running(g)) {
        launcher.problem(job.name + " is running: close it to uninstall it.");
        std::printf("kv3: launcher: games: %s\n", launcher.view.status.c_str());
        std::fflush(stdout);
        launcher.builder.build_screen();
        return;
    }
    job.games_folder = launcher.queries.games_folder_for(g);
    job.game = upgrades::update::to_game(g);
    job.game_files = with_files ? launcher.queries.unlinked_install(g) : std::string();
    launcher.jobs.set_uninstall_with_files(!job.game_files.empty());
    const std::string title = in_capitals("UNINSTALLING " + job.name);
    Work& record = launcher.jobs.new_job(Launcher::job_uninstall);
    record.start(title, std::move(job));
    launcher.view.screen = Launcher::ScreenKind::work;
    launcher.builder.build_screen();
}

} // namespace sdlfe
