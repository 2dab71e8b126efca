/*
 * Runs the launcher's idle pass. start_waiting_work walks the per-game records and the kept
 * needs-waiting request, and asks the actions or job-ends coordinator to start an install, a needs
 * check or an original-file fetch. After each start it looks at launcher.jobs.work() and the
 * current screen to decide whether to stop. The helpers read the same Launcher state: flags in
 * games[] such as update_when_closed and original_tried, the checks' answers and the queries. Only
 * one job exists at a time, so the first step that starts one ends the pass.
 */
#include "screens/jobs/waiting_work.h"

#include "net/transfers/curl_program.h"
#include "screens/launcher.h"
#include "screens/script/script_hooks.h"
#include "upgrades/run_games.h"

#include <SDL3/SDL_video.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace sdlfe {

namespace {

// A game index counts only if it fits both the fixed games table (max_games) and the catalog's
// game count, so the loops stop at the first index past either.
bool in_table(std::size_t game) { return game < max_games && game < upgrades::update::game_count(); }

bool window_hidden(const Launcher& launcher)
{
    // With no window at all the launcher counts as hidden, just as it does when SDL reports the
    // hidden flag.
    return launcher.window == nullptr || (SDL_GetWindowFlags(launcher.window) & SDL_WINDOW_HIDDEN) != 0;
}

// A game whose original files are missing gets them without a press, when
// the window shows (or a test or a live check asks for it); each game is
// tried once a run, and one fetch at a time.
void fetch_missing_originals(Launcher& launcher)
{
    // While hidden, the fetch still runs if the scripted auto_original option or live_check() asks
    // for it.
    if (window_hidden(launcher) && !launcher.options.script.auto_original && !live_check()) {
        return;
    }
    for (std::size_t game = 0; in_table(game); ++game) {
        const int index = static_cast<int>(game);
        // A game is passed over if it was tried already this run, or has no program, or is
        // running, or has a later ask pending. It is also passed over if its status is not
        // answered yet, if files_state is 1 or 2, or if it has no original sources.
        if (launcher.games[game].original_tried || launcher.games[game].program.empty() ||
            launcher.queries.game_running(index) || launcher.checks.later_ask_pending(index) ||
            !launcher.checks.status_answered(game) || launcher.games[game].status.files_state == 1 ||
            launcher.games[game].status.files_state == 2 || !launcher.queries.has_original_sources(index)) {
            continue;
        }
        // The flag is set before get_original so a job started from here can see it had no press;
        // it is cleared again only when no job started.
        launcher.script.fetched_without_press = true;
        std::printf("kv3: launcher: original: %s: its game files are missing: fetched without a press\n",
                    upgrades::update::game_row(index).key);
        // When a job started, the pass ends here with original_tried left as it was, so only one
        // fetch is running.
        if (launcher.job_ends.get_original(index)) {
            return;
        }
        launcher.script.fetched_without_press = false;
        // A game whose fetch did not start is marked, so later passes skip it.
        launcher.games[game].original_tried = true;
    }
}

// True while a game that the waiting game needs is not judged yet.
bool needs_unjudged(const Launcher& launcher, int waiting)
{
    // Each key in the waiting game's catalog needs list is looked up. Unknown keys, the game
    // itself and indices outside the table never hold the install back.
    for (const std::string& key : upgrades::update::catalog_game(waiting).needs) {
        upgrades::update::Game need = 0;
        if (!upgrades::update::find_game(key, need) || need == waiting || need < 0 ||
            static_cast<std::size_t>(need) >= max_games) {
            continue;
        }
        const auto i = static_cast<std::size_t>(need);
        // A need is unjudged when no program was given for it, none is known and its check state
        // is still 0. One such need keeps the install waiting.
        if (!launcher.games[i].program_given && launcher.games[i].program.empty() &&
            launcher.games[i].check.state == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

// What waits for a pass with no job. Returns once a job has started or
// another screen is shown.
void start_waiting_work(Launcher& launcher)
{
    using Screen = Launcher::ScreenKind;
    // Updates held until their game closed go first. The flag is cleared before the install, so a
    // start that makes no job is not tried again on every pass.
    for (std::size_t game = 0; game < max_games; ++game) {
        if (launcher.games[game].update_when_closed && !launcher.queries.game_running(static_cast<int>(game))) {
            launcher.games[game].update_when_closed = false;
            launcher.actions.install_or_update(static_cast<int>(game));
            // Once a job exists the pass ends, and later games keep their flags for a later pass.
            if (launcher.jobs.work() != nullptr) {
                return;
            }
        }
    }
    const int waiting = launcher.actions.kept.needs_waiting.game;
    // The kept request acts only with an index inside the catalog, on the main screen and with
    // every need judged; otherwise it stays kept for a later pass.
    if (waiting >= 0 && static_cast<std::size_t>(waiting) < upgrades::update::game_count() &&
        launcher.view.screen == Screen::main && !needs_unjudged(launcher, waiting)) {
        const bool ask = launcher.actions.kept.needs_waiting.ask;
        // The kept request is reset before acting on it, so it runs once whatever its outcome.
        launcher.actions.kept.needs_waiting = sdlfe::NeedsWaiting{};
        if (ask) {
            launcher.actions.check_needs(waiting, true);
        } else {
            launcher.actions.install_or_update(waiting);
        }
        if (launcher.jobs.work() != nullptr || launcher.view.screen != Screen::main) {
            return;
        }
    }
    if (launcher.view.screen != Screen::main) {
        return;
    }
    // UPDATE ALL counts as idle when its state is not 2 and no row is in state 1.
    const bool update_all_idle =
        launcher.view.update_all.state != 2 &&
        std::none_of(launcher.view.update_all.rows.begin(), launcher.view.update_all.rows.end(),
                     [](const Launcher::UpdateAllRow& row) { return row.state == 1; });
    // The no-press fetch waits while a picker is open or its notice shows.
    if (!launcher.view.picker_open && !launcher.view.picker_notice && update_all_idle) {
        fetch_missing_originals(launcher);
    }
    // The hooks run only with no job, on the main screen, and with no games check record.
    if (launcher.jobs.work() == nullptr && launcher.view.screen == Screen::main &&
        launcher.checks.games_check() == nullptr) {
        run_update_all_hooks(launcher);
    }
}

} // namespace sdlfe
