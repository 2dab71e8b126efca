// Keeping each game's status fresh: asks on the calling thread, the
// start-up batch on one thread per game, and later asks on detached threads
// whose answers each pass takes.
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

const char* const not_ours = "not asked: its program file carries no version of ours";

const char* key_of(int game) { return upgrades::update::game_row(upgrades::update::to_game(game)).key; }

std::string name_of(int game)
{
    return game == 2 ? "Korvath 1 Rewoven" : upgrades::update::game_row(upgrades::update::to_game(game)).name;
}

} // namespace

void Launcher::kit_refresh(int game)
{
    if (!game_of_run(game)) {
        return;
    }
    const auto i = static_cast<std::size_t>(game);
    if (checks.later_ask(i) != nullptr) {
        return;
    }
    checks.set_status_answered(i, false);
    games[i].asked_this_pass = false;
    games[i].status_reason.clear();
    if (games[i].program.empty()) {
        return;
    }
    games[i].status = {};
    const bool may_ask = queries.may_ask_status(game);
    const int seconds = games::status_seconds(own::setting(own::SettingId::game_status_seconds));
    if (game == 2) {
        kv1_game_folder.clear();
        // kv1's answer depends on the main game's and the expansion's: it is
        // asked after the batch.
        if (checks.asks_in_parallel()) {
            return;
        }
    } else if (checks.asks_in_parallel()) {
        checks.start_status_thread(i, [may_ask, seconds, program = games[i].program, arguments = queries.program_arguments(game)](
                                          BackgroundChecks::StatusAnswer& answer) {
            answer.status = {};
            answer.reason = may_ask ? "" : not_ours;
            answer.ok = may_ask && games::ask_status(program, answer.status, arguments, seconds, &answer.reason);
        });
        return;
    }
    std::string reason;
    if (may_ask) {
        checks.set_status_answered(
            i, games::ask_status(games[i].program, games[i].status, queries.program_arguments(game), seconds, &reason));
    } else {
        reason = not_ours;
    }
    games[i].asked_this_pass = true;
    if (!checks.status_answered(i)) {
        games[i].status_reason = reason.empty() ? "no status" : reason;
    }
    if (game == 2) {
        kv1_game_folder = queries.kv1_folder_by_status();
    }
    log_status(game);
}

void Launcher::refresh_when_needed(int game)
{
    if (!game_of_run(game)) {
        return;
    }
    const auto i = static_cast<std::size_t>(game);
    if (!games[i].asked_this_pass && checks.later_ask(i) == nullptr && games[i].status_reason.empty()) {
        kit_refresh(game);
    }
}

bool Launcher::ask_later(int game, int press, bool offer)
{
    if (!game_of_run(game)) {
        return false;
    }
    const auto i = static_cast<std::size_t>(game);
    if (games[i].program.empty()) {
        return false;
    }
    checks.keep_press(i, press, offer);
    if (checks.later_ask(i) != nullptr) {
        return true;
    }
    checks.set_status_answered(i, false);
    games[i].status = {};
    games[i].status_reason.clear();
    games[i].asked_this_pass = false;
    if (game == 2) {
        kv1_game_folder = options.kv1_game;
    }
    const int seconds = games::status_seconds(own::setting(own::SettingId::game_status_press_seconds));
    const bool may_ask = queries.may_ask_status(game);
    std::printf("kv3: launcher: games: %s: status asked on its own thread (%d s)\n", key_of(game), seconds);
    checks.start_later_ask(i, games[i].program, [may_ask, seconds, arguments = queries.program_arguments(game)](
                                               BackgroundChecks::LaterAsk& ask) {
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

void Launcher::take_later_asks(bool act)
{
    for (std::size_t i = 0; i < max_games && i < upgrades::update::game_count(); ++i) {
        const std::optional<BackgroundChecks::TakenAsk> ask = checks.take_later_ask(i);
        if (!ask) {
            continue;
        }
        const int game = static_cast<int>(i);
        const int press = ask->press;
        const bool offer = ask->offer;
        if (ask->program != games[i].program) {
            // Another copy was chosen meanwhile: its answer is the one wanted.
            ask_later(game, press, offer);
            continue;
        }
        games[i].status = ask->answer;
        games[i].asked_this_pass = true;
        const bool ok = ask->ok;
        checks.set_status_answered(i, ok);
        games[i].status_reason = ok ? std::string() : ask->reason;
        if (game == 2) {
            kv1_game_folder = queries.kv1_folder_by_status();
            log_status(2);
        } else {
            log_status(game);
            if (game == 0) {
                find_kv3_install();
                check_kv3_contents();
            } else if (game == 1) {
                find_expansion_install();
                check_expansion_contents();
            }
            if (game <= 1 && ok && kv1_program_known) {
                ask_later(2, 0, false);
            }
        }
        if (!act) {
            continue;
        }
        const std::string name = name_of(game);
        if (offer) {
            if (ok) {
                view.status.clear();
            } else {
                view.status = name + " did not answer the launcher (see kv3launcher.log).";
                view.status_good = false;
                std::printf("kv3: launcher: %s\n", view.status.c_str());
            }
        }
        const bool free_to_go_on = view.screen == ScreenKind::main && !jobs.job_running();
        if (ok) {
            if (press != 0 && free_to_go_on) {
                actions.activate(press);
            }
        } else if (press == id_play_catalog_base + game && free_to_go_on) {
            std::printf("kv3: launcher: games: %s: its status could not be read again (%s): its setup offered, "
                        "not started\n",
                        key_of(game), games[i].status_reason.c_str());
            open_kit_files(game, true);
            if (view.screen != ScreenKind::find) {
                view.status = name + " was not started: its status could not be read (see kv3launcher.log).";
                view.status_good = false;
            }
        }
        build_screen();
    }
}

bool Launcher::movies_pending()
{
    if (!queries.status_covers(0, kv3_install.found ? kv3_install.folder : std::string()) || options.no_import ||
        std::getenv("KV3_NO_IMPORT") != nullptr) {
        return false;
    }
    refresh_when_needed(0);
    for (const std::string& pending : games[0].status.first_run_pending) {
        if (pending == "movies") {
            return true;
        }
    }
    return false;
}

} // namespace sdlfe
