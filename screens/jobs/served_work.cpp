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

// Guards each index into launcher.games made with a game number.
bool has_slot(int game) { return game >= 0 && static_cast<std::size_t>(game) < max_games; }

} // namespace

// The served fields and a fresh shared answer are set before new_job, so the job body fills that
// answer and the job's end can tell the work was served and by which game's program. Only a look
// job shows the program's words as its message.
void JobEnds::served_work(int kind, const std::string& title, std::vector<std::string> words, int game)
{
    if (launcher.job_refused(title.c_str())) {
        return;
    }
    // Only a game of -1 while game 1 is selected picks program 1: game -1 with game 1 selected
    // gives 1, while any explicit game, 3 for example, gives 0.
    const int g = game == -1 && launcher.selected_game == 1 ? 1 : 0;
    launcher.jobs.set_served_answer(std::make_shared<orvex::SetupMessage>());
    launcher.jobs.set_served_pending(true);
    launcher.jobs.set_served_game(g);
    Work& job = launcher.jobs.new_job(static_cast<Launcher::JobKind>(kind));
    const std::string program = launcher.games[static_cast<std::size_t>(g)].program;
    // The arguments are added before the log line, which shows the first word, or nothing when
    // there are none.
    launcher.queries.add_program_arguments(words, g);
    std::printf("kv3: launcher: games: %s: --setup %s\n", g == 1 ? "qm" : "kv3",
                words.empty() ? "" : words.front().c_str());
    std::fflush(stdout);
    // The body holds the same shared answer that served_answer() gives, so the job's thread and
    // the job's end reach one record.
    job.start(title,
              ServedSetupJob{program, std::move(words), launcher.jobs.served_answer(), kind == Launcher::job_look});
    launcher.view.screen = ScreenKind::work;
    launcher.builder.build_screen();
}

void JobEnds::install_found()
{
    const int g = launcher.selected_game == 1 ? 1 : 0;
    // With a chosen folder, the game folder is made first; if that fails no job starts and the
    // main screen shows why.
    if (!launcher.main_place_folder.empty()) {
        std::string error;
        if (!games::make_game_folder(launcher.main_place_folder, g, error)) {
            launcher.view.status = "Nothing was copied: " + error + ".";
            launcher.view.status_good = false;
            log_line("kv3: launcher: %s\n", launcher.view.status);
            launcher.builder.build_screen();
            return;
        }
    }
    // When the selected game's program does not set up here, not_served_here takes over and no job
    // starts.
    if (!launcher.queries.selected_sets_up()) {
        launcher.actions.not_served_here(g, 0);
        return;
    }
    // The program is pointed at the place the last look found, and at the chosen folder when one
    // is set.
    std::vector<std::string> words = {"--install", launcher.jobs.found_where()};
    if (!launcher.main_place_folder.empty()) {
        words.insert(words.end(), {"--folder", launcher.main_place_folder});
    }
    served_work(Launcher::job_install_found, g == 1 ? "INSTALLING QUILLMOOR" : "INSTALLING KORVATH 3", std::move(words),
                -1);
}

void JobEnds::kit_look(const std::string& path)
{
    // files_game is set by open_kit_files; both checks guard the index into launcher.games.
    const int g = launcher.actions.kept.files_game;
    if (!game_of_run(g) || !has_slot(g) || launcher.job_refused("LOOKING AT YOUR GAME")) {
        return;
    }
    // Each look gets a fresh kit_found record for LookJob to fill; an empty path makes LookJob
    // search before it looks.
    launcher.jobs.set_found_where(path);
    launcher.jobs.set_kit_found(std::make_shared<orvex::SetupMessage>());
    Work& job = launcher.jobs.new_job(Launcher::job_kit_look);
    job.start("LOOKING AT YOUR GAME",
              LookJob{launcher.games[static_cast<std::size_t>(g)].program, path, launcher.jobs.kit_found()});
    launcher.view.screen = ScreenKind::work;
    launcher.builder.build_screen();
}

void JobEnds::open_kit_files(int game, bool play_after)
{
    if (!game_of_run(game) || !has_slot(game)) {
        return;
    }
    const upgrades::update::GameRow row = upgrades::update::game_row(upgrades::update::to_game(game));
    const std::string name = row.name;
    const int seconds = static_cast<int>(own::setting(own::SettingId::game_setup_describe_seconds));
    orvex::SetupMessage answer;
    // Asks for the description on this thread, not as a job, waiting at most the setting's
    // seconds; the keep-going callback always answers true.
    const bool answered = games::kit_setup(launcher.games[static_cast<std::size_t>(game)].program, {"--describe"},
                                           seconds, [](const orvex::SetupMessage&) { return true; }, answer, {});
    // No answer, or one that is not ok, returns to the main screen with the program's summary, or
    // a stock line when that summary is empty.
    if (!answered || !answer.ok) {
        launcher.view.status =
            name + ": " + (answer.summary.empty() ? std::string("its setup did not answer.") : answer.summary);
        launcher.view.status_good = false;
        log_line("kv3: launcher: %s\n", launcher.view.status);
        launcher.view.screen = ScreenKind::main;
        launcher.builder.build_screen();
        return;
    }
    launcher.actions.kept.files_game = game;
    launcher.play_flow.play_after_files = play_after;
    // What the find screen shows of the description.
    launcher.view.find_text = answer.find_words;
    launcher.view.find_sub = answer.find_sub;
    launcher.view.find_pick_words = answer.pick_words;
    launcher.actions.kept.files_from_button = false;
    launcher.selected_game = 0;
    launcher.view.status.clear();
    // A scripted go run sets found_accept for the find screen's confirm.
    if (launcher.options.script.go) {
        launcher.script.found_accept = true;
    }
    log_line("kv3: launcher: games: %s: its game files, on the launcher's screens\n", row.key);
    launcher.view.screen = ScreenKind::find;
    launcher.builder.build_screen();
}

void JobEnds::check_program(int game, int press)
{
    if (!game_of_run(game) || !has_slot(game)) {
        return;
    }
    // Game 2 has its name written here; every other game takes it from its row.
    const std::string name =
        game == 2 ? "Korvath 1 Rewoven" : upgrades::update::game_row(upgrades::update::to_game(game)).name;
    // When ask_later refuses, the game is reported as not installed and nothing is logged.
    if (launcher.status_asks.ask_later(game, press, false)) {
        launcher.view.status = "Checking " + name + "...";
        launcher.view.status_good = true;
        log_line("kv3: launcher: %s\n", launcher.view.status);
    } else {
        launcher.view.status = name + " is not installed here.";
        launcher.view.status_good = false;
    }
    launcher.builder.build_screen();
}

} // namespace sdlfe
