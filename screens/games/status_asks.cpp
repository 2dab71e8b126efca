// Keeping each game's status fresh: asks on the calling thread, the
// start-up batch on one thread per game, and later asks on detached threads
// whose answers each pass takes.
#include "screens/games/status_asks.h"

#include "screens/launcher.h"

#include "games/programs/program_asks.h"
#include "games/programs/status_seconds.h"
#include "startup/settings.h"
#include "upgrades/run_games.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace sdlfe {

namespace {

// The reason kept when may_ask_status refuses a game's program.
const char* const not_ours = "not asked: its program file carries no version of ours";

const char* key_of(int game) { return upgrades::update::game_row(upgrades::update::to_game(game)).key; }

// Game 2's display name is set here; the others take the name in their games-table row.
std::string name_of(int game)
{
    return game == 2 ? "Korvath 1 Rewoven" : upgrades::update::game_row(upgrades::update::to_game(game)).name;
}

} // namespace

StatusAsks::StatusAsks(Launcher& launcher)
    : launcher(launcher)
{
}

// Clears a game's answer and asks again, unless a later ask for it still runs, in which case all
// its state is left alone. With no program, its status is marked not answered and no ask is made.
void StatusAsks::kit_refresh(int game)
{
    if (!game_of_run(game)) {
        return;
    }
    const auto i = static_cast<std::size_t>(game);
    if (launcher.checks.later_ask(i) != nullptr) {
        return;
    }
    launcher.checks.set_status_answered(i, false);
    launcher.games[i].asked_this_pass = false;
    launcher.games[i].status_reason.clear();
    if (launcher.games[i].program.empty()) {
        return;
    }
    launcher.games[i].status = {};
    const bool may_ask = launcher.queries.may_ask_status(game);
    // The seconds an ask may take, from the game_status_seconds setting.
    const int seconds = games::status_seconds(own::setting(own::SettingId::game_status_seconds));
    // kv1's folder is cleared until its answer comes; in parallel mode kv1 is not asked here at
    // all.
    if (game == 2) {
        launcher.installs.kv1_game_folder.clear();
        // kv1's answer depends on the main game's and the expansion's: it is
        // asked after the batch.
        if (launcher.checks.asks_in_parallel()) {
            return;
        }
    } else if (launcher.checks.asks_in_parallel()) {
        // The thread gets copies of the program and its arguments. Its answer is taken elsewhere,
        // so asked_this_pass and the log are left untouched here.
        launcher.checks.start_status_thread(
            i, [may_ask, seconds, program = launcher.games[i].program,
                arguments = launcher.queries.program_arguments(game)](BackgroundChecks::StatusAnswer& answer) {
                answer.status = {};
                answer.reason = may_ask ? "" : not_ours;
                answer.ok = may_ask && games::ask_status(program, answer.status, arguments, seconds, &answer.reason);
            });
        return;
    }
    // The ask blocks the calling thread for up to the given seconds.
    std::string reason;
    if (may_ask) {
        launcher.checks.set_status_answered(i, games::ask_status(launcher.games[i].program, launcher.games[i].status,
                                                                 launcher.queries.program_arguments(game), seconds,
                                                                 &reason));
    } else {
        reason = not_ours;
    }
    launcher.games[i].asked_this_pass = true;
    // A failed ask always leaves a reason, so refresh_when_needed does not ask again in this pass.
    if (!launcher.checks.status_answered(i)) {
        launcher.games[i].status_reason = reason.empty() ? "no status" : reason;
    }
    // kv1's folder is read from its status whether or not it answered.
    if (game == 2) {
        launcher.installs.kv1_game_folder = launcher.queries.kv1_folder_by_status();
    }
    log_status(game);
}

// Asks at most once per pass. An ask that has run, a later ask still running, or a recorded
// failure reason all prevent another ask.
void StatusAsks::refresh_when_needed(int game)
{
    if (!game_of_run(game)) {
        return;
    }
    const auto i = static_cast<std::size_t>(game);
    if (!launcher.games[i].asked_this_pass && launcher.checks.later_ask(i) == nullptr &&
        launcher.games[i].status_reason.empty()) {
        kit_refresh(game);
    }
}

// Starts an ask on its own thread and returns true when one now runs. The press and offer are kept
// before the running check, so a repeated press is kept too.
bool StatusAsks::ask_later(int game, int press, bool offer)
{
    if (!game_of_run(game)) {
        return false;
    }
    const auto i = static_cast<std::size_t>(game);
    if (launcher.games[i].program.empty()) {
        return false;
    }
    launcher.checks.keep_press(i, press, offer);
    if (launcher.checks.later_ask(i) != nullptr) {
        return true;
    }
    launcher.checks.set_status_answered(i, false);
    launcher.games[i].status = {};
    launcher.games[i].status_reason.clear();
    launcher.games[i].asked_this_pass = false;
    // Until kv1 answers, its folder is the one the options name.
    if (game == 2) {
        launcher.installs.kv1_game_folder = launcher.options.kv1_game;
    }
    // Asks started by a press use their own time limit setting.
    const int seconds = games::status_seconds(own::setting(own::SettingId::game_status_press_seconds));
    const bool may_ask = launcher.queries.may_ask_status(game);
    std::printf("kv3: launcher: games: %s: status asked on its own thread (%d s)\n", key_of(game), seconds);
    launcher.checks.start_later_ask(
        i, launcher.games[i].program,
        [may_ask, seconds, arguments = launcher.queries.program_arguments(game)](BackgroundChecks::LaterAsk& ask) {
            if (may_ask) {
                ask.ok = games::ask_status(ask.program, ask.answer, arguments, seconds, &ask.reason);
            } else {
                ask.reason = not_ours;
            }
            if (!ask.ok && ask.reason.empty()) {
                ask.reason = "no status";
            }
        });
    return true;
}

// Takes each finished later ask. Answers are always stored, but messages, the replayed press and
// the screen rebuild happen only when act is true.
void StatusAsks::take_later_asks(bool act)
{
    for (std::size_t i = 0; i < max_games && i < upgrades::update::game_count(); ++i) {
        const std::optional<BackgroundChecks::TakenAsk> ask = launcher.checks.take_later_ask(i);
        if (!ask) {
            continue;
        }
        const int game = static_cast<int>(i);
        const int press = ask->press;
        const bool offer = ask->offer;
        // The answer was for the program of an earlier copy: it is dropped and the same press is
        // asked again for the current program.
        if (ask->program != launcher.games[i].program) {
            // Another copy was chosen meanwhile: its answer is the one wanted.
            ask_later(game, press, offer);
            continue;
        }
        launcher.games[i].status = ask->answer;
        launcher.games[i].asked_this_pass = true;
        const bool ok = ask->ok;
        launcher.checks.set_status_answered(i, ok);
        launcher.games[i].status_reason = ok ? std::string() : ask->reason;
        if (game == 2) {
            launcher.installs.kv1_game_folder = launcher.queries.kv1_folder_by_status();
            log_status(2);
        } else {
            log_status(game);
            // A new main game or expansion answer can change where their files are found and what
            // they lack, so both are read again.
            if (game == 0) {
                launcher.finder.find_kv3_install();
                launcher.finder.check_kv3_contents();
            } else if (game == 1) {
                launcher.finder.find_expansion_install();
                launcher.finder.check_expansion_contents();
            }
            // kv1's answer depends on these two games, so it is asked again with no press to
            // replay.
            if (game <= 1 && ok && launcher.installs.kv1_program_known) {
                ask_later(2, 0, false);
            }
        }
        if (!act) {
            continue;
        }
        const std::string name = name_of(game);
        if (offer) {
            if (ok) {
                launcher.view.status.clear();
            } else {
                launcher.view.status = name + " did not answer the launcher (see kv3launcher.log).";
                launcher.view.status_good = false;
                std::printf("kv3: launcher: %s\n", launcher.view.status.c_str());
            }
        }
        // A press is acted on only on the main screen with no job running.
        const bool free_to_go_on = launcher.view.screen == ScreenKind::main && !launcher.jobs.job_running();
        if (ok) {
            if (press != 0 && free_to_go_on) {
                launcher.actions.activate(press);
            }
        } else if (press == Launcher::id_play_catalog_base + game && free_to_go_on) {
            std::printf("kv3: launcher: games: %s: its status could not be read again (%s): its setup offered, "
                        "not started\n",
                        key_of(game), launcher.games[i].status_reason.c_str());
            launcher.job_ends.open_kit_files(game, true);
            // On the find screen the status line is not set.
            if (launcher.view.screen != ScreenKind::find) {
                launcher.view.status = name + " was not started: its status could not be read (see kv3launcher.log).";
                launcher.view.status_good = false;
            }
        }
        launcher.builder.build_screen();
    }
}

// True when the main game's covering status still lists "movies" as pending for its first run. The
// no-import option or the KV3_NO_IMPORT variable, set to any value, makes it false.
bool StatusAsks::movies_pending()
{
    if (!launcher.queries.status_covers(0, launcher.installs.kv3_install.found ? launcher.installs.kv3_install.folder
                                                                               : std::string()) ||
        launcher.options.no_import || std::getenv("KV3_NO_IMPORT") != nullptr) {
        return false;
    }
    refresh_when_needed(0);
    for (const std::string& pending : launcher.games[0].status.first_run_pending) {
        if (pending == "movies") {
            return true;
        }
    }
    return false;
}

// Also pending while the copies' ask is unfinished.
bool StatusAsks::later_asks_pending() const
{
    return launcher.checks.later_asks_pending() || launcher.copies.ask_unfinished();
}

} // namespace sdlfe
