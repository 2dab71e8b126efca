// Setup work that a game's own program does for the launcher: a look, an
// install (INSTALL on the found confirm), a disc or the movies of the main
// game and its expansion, a catalog game's look or search, a catalog game's
// description of its game files, and a status ask before a press can go on.
#include "screens/launcher.h"
#include "screens/log_line.h"

#include "games/games_folder.h"
#include "games/programs/program_asks.h"
#include "screens/jobs/job_bodies.h"
#include "startup/settings.h"
#include "upgrades/run_games.h"

#include <cstdio>
#include <utility>

namespace sdlfe {

namespace {

bool has_slot(int game) { return game >= 0 && static_cast<std::size_t>(game) < max_games; }

} // namespace

void Launcher::served_work(int kind, const std::string& title, std::vector<std::string> words, int game)
{
    if (job_refused(title.c_str())) {
        return;
    }
    const int g = game == -1 && selected_game == 1 ? 1 : 0;
    jobs.set_served_answer(std::make_shared<orvex::SetupMessage>());
    jobs.set_served_pending(true);
    jobs.set_served_game(g);
    Work& job = jobs.new_job(static_cast<JobKind>(kind));
    const std::string program = games[static_cast<std::size_t>(g)].program;
    queries.add_program_arguments(words, g);
    std::printf("kv3: launcher: games: %s: --setup %s\n", g == 1 ? "qm" : "kv3",
                words.empty() ? "" : words.front().c_str());
    std::fflush(stdout);
    job.start(title, ServedSetupJob{program, std::move(words), jobs.served_answer(), kind == job_look});
    view.screen = ScreenKind::work;
    build_screen();
}

void Launcher::install_found()
{
    const int g = selected_game == 1 ? 1 : 0;
    if (!main_place_folder.empty()) {
        std::string error;
        if (!games::make_game_folder(main_place_folder, g, error)) {
            view.status = "Nothing was copied: " + error + ".";
            view.status_good = false;
            log_line("kv3: launcher: %s\n", view.status);
            build_screen();
            return;
        }
    }
    if (!queries.selected_sets_up()) {
        actions.not_served_here(g, 0);
        return;
    }
    std::vector<std::string> words = {"--install", jobs.found_where()};
    if (!main_place_folder.empty()) {
        words.insert(words.end(), {"--folder", main_place_folder});
    }
    served_work(job_install_found, g == 1 ? "INSTALLING QUILLMOOR" : "INSTALLING KORVATH 3", std::move(words), -1);
}

void Launcher::kit_look(const std::string& path)
{
    const int g = files_game;
    if (!game_of_run(g) || !has_slot(g) || job_refused("LOOKING AT YOUR GAME")) {
        return;
    }
    jobs.set_found_where(path);
    jobs.set_kit_found(std::make_shared<orvex::SetupMessage>());
    Work& job = jobs.new_job(job_kit_look);
    job.start("LOOKING AT YOUR GAME", LookJob{games[static_cast<std::size_t>(g)].program, path, jobs.kit_found()});
    view.screen = ScreenKind::work;
    build_screen();
}

void Launcher::open_kit_files(int game, bool play_after)
{
    if (!game_of_run(game) || !has_slot(game)) {
        return;
    }
    const upgrades::update::GameRow row = upgrades::update::game_row(upgrades::update::to_game(game));
    const std::string name = row.name;
    const int seconds = static_cast<int>(own::setting(own::SettingId::game_setup_describe_seconds));
    orvex::SetupMessage answer;
    const bool answered = games::kit_setup(games[static_cast<std::size_t>(game)].program, {"--describe"}, seconds,
                                           [](const orvex::SetupMessage&) { return true; }, answer, {});
    if (!answered || !answer.ok) {
        view.status = name + ": " + (answer.summary.empty() ? std::string("its setup did not answer.") : answer.summary);
        view.status_good = false;
        log_line("kv3: launcher: %s\n", view.status);
        view.screen = ScreenKind::main;
        build_screen();
        return;
    }
    files_game = game;
    play_after_files = play_after;
    // What the find screen shows of the description.
    view.find_text = answer.find_words;
    view.find_sub = answer.find_sub;
    view.find_pick_words = answer.pick_words;
    files_from_button = false;
    selected_game = 0;
    view.status.clear();
    if (options.script.go) {
        script.found_accept = true;
    }
    log_line("kv3: launcher: games: %s: its game files, on the launcher's screens\n", row.key);
    view.screen = ScreenKind::find;
    build_screen();
}

void Launcher::check_program(int game, int press)
{
    if (!game_of_run(game) || !has_slot(game)) {
        return;
    }
    const std::string name =
        game == 2 ? "Korvath 1 Rewoven" : upgrades::update::game_row(upgrades::update::to_game(game)).name;
    if (status_asks.ask_later(game, press, false)) {
        view.status = "Checking " + name + "...";
        view.status_good = true;
        log_line("kv3: launcher: %s\n", view.status);
    } else {
        view.status = name + " is not installed here.";
        view.status_good = false;
    }
    build_screen();
}

} // namespace sdlfe
