// The game page's UNINSTALL presses: the launcher's own copy, with or without
// the original game files it was made from, or a copy installed another way
// (to the trash, or by its own uninstaller), as one background job.
#include "screens/launcher.h"

#include <cstdio>

#include "screens/jobs/job_bodies.h"
#include "upgrades/run_games.h"

namespace sdlfe {

void Launcher::uninstall_go(bool with_files)
{
    const int g = page_game;
    if (!game_of_run(g) || jobs.work() != nullptr) {
        return;
    }
    const auto i = static_cast<std::size_t>(g);
    UninstallJob job;
    if (page_knows_removal) {
        if (games[i].linked_program.empty() || games[i].removal.kind == 0) {
            return;
        }
        // A run no player watches never touches the desktop's trash.
        if (options.hidden && !options.script.trash) {
            return;
        }
        job.linked_program = games[i].linked_program;
        job.removal = games[i].removal;
        job.own_trash = options.script.trash;
    } else if (!games[i].record_found) {
        return;
    }
    job.name = upgrades::update::game_row(upgrades::update::to_game(g)).name;
    // Its files would go from under it, and a copy still open may not move
    // to the trash at all: it waits for the game to close, as an update does.
    if (game_running(g)) {
        problem(job.name + " is running: close it to uninstall it.");
        std::printf("kv3: launcher: games: %s\n", status.c_str());
        std::fflush(stdout);
        build_screen();
        return;
    }
    job.games_folder = games_folder_for(g);
    job.game = upgrades::update::to_game(g);
    job.game_files = with_files ? unlinked_install(g) : std::string();
    jobs.set_uninstall_with_files(!job.game_files.empty());
    const std::string title = in_capitals("UNINSTALLING " + job.name);
    Work& record = jobs.new_job(job_uninstall);
    record.start(title, std::move(job));
    screen = ScreenKind::work;
    build_screen();
}

} // namespace sdlfe
