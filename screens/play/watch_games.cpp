// Started games, looked at once every pass of the main loop: what the
// running games' part finds goes to the status line and the screens, and a
// game that failed at its start has its files offered.
#include "screens/launcher.h"

#include "upgrades/run_games.h"

#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>

#include <cstdio>

namespace sdlfe {

// Reads the clock once, so every slot looked at in this pass is judged against the same instant.
void PlayFlow::watch_games() { watch_games_at(SDL_GetTicksNS()); }

void PlayFlow::watch_games_at(std::uint64_t now_ns)
{
    // Only slots inside both the fixed table and the update part's game count are walked, and
    // slots without a process are skipped. The walk stops as soon as quit is set, so when
    // game_ended sets it, the later slots wait.
    for (std::size_t i = 0; i < max_games && i < upgrades::update::game_count() && !launcher.run_exit.quit; ++i) {
        if (launcher.running[i].process == nullptr) {
            continue;
        }
        int code = 0;
        // has_ended fills code only when it returns true. While the game still runs, the status
        // line and the screen change only when watch_start has news about its start.
        if (!launcher.running.has_ended(i, code)) {
            if (const std::optional<GameNews> news = launcher.running.watch_start(i, now_ns)) {
                launcher.view.status = news->text;
                launcher.view.status_good = news->good;
                launcher.builder.build_screen();
            }
        } else {
            game_ended(static_cast<int>(i), code, now_ns);
        }
    }
}

void PlayFlow::game_ended(int slot, int code, std::uint64_t now_ns)
{
    // The end report's text and tone become the status line in every case; a restarted game skips
    // the window, kit and file steps below.
    const EndedGame ended = launcher.running.take_ended(slot, code, now_ns);
    const GameEnd end = launcher.running.report_end(ended);
    launcher.view.status = end.text;
    launcher.view.status_good = end.good;
    if (!end.restarted) {
        // The window is brought back, restored first if minimized, only when no game still runs
        // and the launcher is not run hidden.
        if (launcher.window != nullptr && !launcher.options.hidden && !launcher.running.any()) {
            if ((SDL_GetWindowFlags(launcher.window) & SDL_WINDOW_MINIMIZED) != 0) {
                SDL_RestoreWindow(launcher.window);
            }
            SDL_RaiseWindow(launcher.window);
        }
        if (ended.catalog) {
            launcher.status_asks.kit_refresh(slot);
        }
        if (end.offer) {
            offer_game_files(slot, ended.name, ended.catalog, ended.seconds, end.text);
        }
    }
    // This is checked after a restart too, so with play_then_quit the run ends once nothing is
    // left running.
    if (launcher.options.play_then_quit && !launcher.running.any()) {
        launcher.run_exit.quit = true;
    }
    launcher.builder.build_screen();
}

void PlayFlow::offer_game_files(int slot, const std::string& name, bool catalog, double seconds,
                                const std::string& text)
{
    const auto g = static_cast<std::size_t>(slot);
    // For a catalog game, offering its files needs a slot above 1, an answered status and a
    // positive setup value. For another game it needs a program path and a status that covers the
    // slot.
    const bool sets_up = catalog ? slot > 1 && launcher.checks.status_answered(g) && launcher.games[g].status.setup > 0
                                 : !launcher.games[g].program.empty() && launcher.queries.status_covers(slot, "");
    // Files are offered only from the main screen or a game page, and only while no work job runs.
    if (sets_up && (launcher.view.screen == ScreenKind::main || launcher.view.screen == ScreenKind::game_page) &&
        launcher.jobs.work() == nullptr) {
        std::printf("kv3: launcher: %s failed %.1f s after its start: its game files offered\n", name.c_str(),
                    seconds);
        std::fflush(stdout);
        if (catalog) {
            launcher.job_ends.open_kit_files(slot, true);
        } else {
            launcher.actions.open_game_files(slot);
        }
        launcher.view.status = text;
        launcher.view.status_good = false;
    }
    // The status line is logged whether or not the files were offered.
    std::printf("kv3: launcher: status line: %s\n", text.c_str());
    std::fflush(stdout);
}

} // namespace sdlfe
