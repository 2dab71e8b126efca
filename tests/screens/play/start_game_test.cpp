/*
 * Tests how the play flow starts the main game, the expansion and catalog games as child processes
 * made from test-game scripts. Each test sets install folders, status answers and options on the
 * shared launcher, then calls start_game or start_catalog_game. It waits for the child through
 * ended() and compares the arguments and environment the child recorded. Other tests cover the
 * ready file in a per-user folder under TMPDIR, the catalog games' output log, the watch and
 * update variables, and the cases where nothing may start.
 */
#include "tests/screens/screen_fixture.h"

#include "games/kv3_cfg.h"
#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL3/SDL_process.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_timer.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sdlfe::Launcher;
using sdlfe::RunningGame;
using Strings = std::vector<std::string>;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Every test game answers a run request, prints one line and exits 0. The output tests look for
// that line in the log file.
const char* const run_script = "ask run\nline its own output\nexit 0\n";

class StartGame : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp.path().empty());
        // TMPDIR points into the temporary folder, so the launcher's private work folder is made
        // and checked there.
        tmpdir.emplace("TMPDIR", (temp.path() / "tmp").string());
        fs::create_directories(temp.path() / "tmp");
        launcher.options.write_dir = at("write");
        fs::create_directories(at("write"));
        launcher.options.qm_write_dir = at("qm-write");
        // Each of the six game entries gets its own runnable test program, so any slot can be
        // started.
        for (std::size_t g = 0; g < 6; ++g) {
            launcher.games[g].program = game_at("bin/game" + std::to_string(g));
        }
    }
    void TearDown() override
    {
        screentest::end_running_games(launcher);
    }

    std::string at(const std::string& relative) const { return (temp.path() / relative).string(); }

    std::string game_at(const std::string& relative)
    {
        kv3test::make_test_game(at(relative), run_script);
        return at(relative);
    }

    // Waits for the game in the slot to end and frees the slot; the call it
    // recorded (its own path first).
    kv3test::GameCall ended(std::size_t slot)
    {
        RunningGame& game = launcher.running.testing_slot(slot);
        EXPECT_NE(game.process, nullptr);
        if (game.process == nullptr) {
            return {};
        }
        // Blocks until the child ends, so its calls file is complete before it is read.
        SDL_WaitProcess(game.process, true, nullptr);
        SDL_DestroyProcess(game.process);
        game.process = nullptr;
        const std::vector<kv3test::GameCall> calls = kv3test::test_game_calls(launcher.games[slot].program);
        // Removing the calls file means the next start of the same program finds only its own
        // call.
        fs::remove(launcher.games[slot].program + ".script.calls");
        EXPECT_FALSE(calls.empty());
        return calls.empty() ? kv3test::GameCall{} : calls.back();
    }

    // Marks a game's status as answered, with the given setup value and files location.
    void answer_status(std::size_t game, int setup, const std::string& where = "")
    {
        launcher.checks.set_status_answered(game, true);
        launcher.games[game].status.setup = setup;
        launcher.games[game].status.files_where = where;
    }

    static std::optional<std::string> env_of(const kv3test::GameCall& call, const std::string& name)
    {
        for (const std::string& entry : call.env) {
            // The added '=' makes this an exact name match: it gives the text after the first '='
            // of the first matching entry, or nullopt.
            if (entry.starts_with(name + "=")) {
                return entry.substr(name.size() + 1);
            }
        }
        return std::nullopt;
    }

    kv3test::TempFolder temp;
    std::optional<kv3test::EnvVar> tmpdir;
};

TEST_F(StartGame, TheArgumentListsOfTheMainGameAndTheExpansion)
{
    const std::string kv3 = at("originals/kv3");
    const std::string qm = at("originals/qm");
    const Strings launch = {"--write-dir", at("moved"), "--windowed"};  // as a data move rewrote it
    const Strings game_args = {"--windowed"};
    struct Case {
        const char* what;
        bool expansion;
        bool covers;
        bool kv3_known;
        bool qm_known;
        bool qm_write;
        Strings expected;  // "READY" stands for the ready file
    };
    // Each case sets which game starts, whether a status answer covers it, which install folders
    // are known and whether the expansion's write folder is set. expected holds the arguments that
    // follow the program path.
    const std::vector<Case> cases = {
        {"main, not covered, all known", false, false, true, true, true,
         {kv3, "--write-dir", at("moved"), "--windowed", "--ready-file", "READY", "--other-write-dir", at("qm-write"),
          "--other-install", qm}},
        {"main, covered", false, true, true, true, true,
         {"--write-dir", at("moved"), "--windowed", "--ready-file", "READY", "--other-write-dir", at("qm-write"),
          "--other-install", qm}},
        {"main, expansion's install unknown", false, true, true, false, true,
         {"--write-dir", at("moved"), "--windowed", "--ready-file", "READY"}},
        {"expansion, not covered, all known", true, false, true, true, true,
         {"--install", qm, "--no-launcher", "--write-dir", at("qm-write"), "--windowed", "--ready-file", "READY",
          "--other-write-dir", at("write"), "--other-install", kv3}},
        {"expansion, covered, main game not found", true, true, false, true, true,
         {"--no-launcher", "--write-dir", at("qm-write"), "--windowed", "--ready-file", "READY"}},
        {"expansion, its write folder unknown", true, true, true, true, false,
         {"--no-launcher", "--windowed", "--ready-file", "READY", "--other-write-dir", at("write"), "--other-install",
          kv3}},
    };
    launcher.options.launch_args = launch;
    launcher.options.game_args = game_args;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // usual holds an empty KV3_USUAL_FOLDER only in the case without a qm write folder, and it
        // lives only for that loop pass.
        std::optional<kv3test::EnvVar> usual;
        if (!c.qm_write) {
            // No usual folder to work the expansion's out from.
            usual.emplace("KV3_USUAL_FOLDER", "");
        }
        launcher.options.qm_write_dir = c.qm_write ? at("qm-write") : "";
        // The kept expansion write folders and the main install are reset, so no case inherits the
        // previous case's folders.
        launcher.installs.expansion_write_kept.clear();
        launcher.installs.kv3_install = {};
        launcher.installs.kv3_install.found = c.kv3_known;
        launcher.installs.kv3_install.folder = c.kv3_known ? kv3 : "";
        launcher.installs.expansion_folder = c.qm_known ? qm : "";
        const std::size_t g = c.expansion ? 1 : 0;
        // Every status answer is cleared, then only the started game's answer is set when the case
        // covers it.
        for (std::size_t i = 0; i < sdlfe::max_games; ++i) {
            launcher.checks.set_status_answered(i, false);
        }
        if (c.covers) {
            answer_status(g, 1);
        }
        // kv3.cfg is removed so the check at the end sees only what this start wrote.
        fs::remove(at("write/kv3.cfg"));
        testing::internal::CaptureStdout();
        launcher.play_flow.start_game(c.expansion);
        const std::string log = testing::internal::GetCapturedStdout();
        const RunningGame& game = launcher.running[g];
        ASSERT_NE(game.process, nullptr) << log;
        EXPECT_EQ(game.name, c.expansion ? "Quillmoor" : "Korvath 3");
        EXPECT_EQ(launcher.view.status, std::string("Starting ") + game.name + "...");
        EXPECT_TRUE(launcher.view.status_good);
        EXPECT_FALSE(game.first_frame);
        EXPECT_FALSE(game.catalog);
        EXPECT_FALSE(game.watched);
        // The expansion's write folder comes from the launcher's own query. When that is empty, as
        // in the case without a qm write folder, log_path must be empty too.
        const std::string write_folder = c.expansion ? launcher.queries.expansion_write_folder() : at("write");
        EXPECT_EQ(game.log_path, write_folder.empty() ? "" : write_folder + "/kv3.log");
        // The ready file lies in this user's private work folder.
        EXPECT_THAT(game.ready_file, HasSubstr(at("tmp") + "/kv3launcher-"));
        EXPECT_THAT(game.ready_file, HasSubstr("/kv3-ready-"));
        Strings expected = c.expected;
        // The placeholder becomes the real ready file, whose full name is only checked by parts
        // above.
        std::replace(expected.begin(), expected.end(), std::string("READY"), game.ready_file);
        // The recorded call begins with the program's own path.
        expected.insert(expected.begin(), launcher.games[g].program);
        const kv3test::GameCall call = ended(g);
        EXPECT_EQ(call.args, expected);
        std::string command;
        // The words are joined with single spaces and no quoting, the way the launcher logs the
        // start line.
        for (const std::string& word : expected) {
            command += (command.empty() ? "" : " ") + word;
        }
        EXPECT_THAT(log, HasSubstr("kv3launcher: started " + command + "\n"));
        // Only the main game told where its files are keeps that in kv3.cfg.
        const bool stored = !c.expansion && !c.covers;
        EXPECT_EQ(kv3test::read_file(at("write/kv3.cfg")).find("install=" + kv3) != std::string::npos, stored);
    }
}

TEST_F(StartGame, TheUpdateIsToldOnlyWhenAllFourConditionsHold)
{
    struct Case {
        const char* what;
        bool given;
        std::string installed;
        int state;
        std::string tag;
        bool told;
    };
    const std::vector<Case> cases = {
        {"all hold", false, "osr-1.0", 3, "osr-1.1", true},
        {"the program was given at start", true, "osr-1.0", 3, "osr-1.1", false},
        {"nothing installed by the launcher", false, "", 3, "osr-1.1", false},
        {"the newest is installed", false, "osr-1.0", 4, "osr-1.1", false},
        {"no chosen tag", false, "osr-1.0", 3, "", false},
    };
    // Catalog entry 4 is the game the texts call Osric.
    const int osr = 4;
    const auto g = static_cast<std::size_t>(osr);
    // One answer with setup 0 serves every case, since only the update conditions vary.
    answer_status(g, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        launcher.games[g].program_given = c.given;
        launcher.games[g].install_kind = Launcher::install_record;
        launcher.games[g].record.tag = c.installed;
        // The check record is built from the case's state and tag. The install record's tag comes
        // from the case as well.
        launcher.games[g].check = screentest::checked(c.state, c.tag, osr);
        testing::internal::CaptureStdout();
        launcher.play_flow.start_catalog_game(osr, false);
        const std::string log = testing::internal::GetCapturedStdout();
        const kv3test::GameCall call = ended(g);
        // When told, the child sees exactly the chosen release tag.
        EXPECT_EQ(env_of(call, "HEXFALL_UPDATE_AVAILABLE"), c.told ? std::optional<std::string>(c.tag) : std::nullopt);
        EXPECT_EQ(log.find("HEXFALL_UPDATE_AVAILABLE=") != std::string::npos, c.told) << log;
    }
    // After all five starts, the launcher's own environment still has no such variable.
    EXPECT_EQ(std::getenv("HEXFALL_UPDATE_AVAILABLE"), nullptr);
}

TEST_F(StartGame, OnlyAWatchedGameSeesTheWatchVariableInItsOwnEnvironment)
{
    // The main game's program lies inside a fake AppImage's folder.
    const std::string appdir = at("appdir");
    launcher.games[0].program = game_at("appdir/usr/bin/kv3");
    kv3test::write_file(at("Hexfall.AppImage"), "not really\n");
    // APPIMAGE names a real file and APPDIR the folder holding the program. KV3_LAUNCHER_WATCHES
    // is unset, so any value a child sees came from the start.
    kv3test::EnvVar appimage("APPIMAGE", at("Hexfall.AppImage"));
    kv3test::EnvVar appdir_var("APPDIR", appdir);
    kv3test::EnvVar watches("KV3_LAUNCHER_WATCHES", std::nullopt);
    launcher.installs.kv3_install.found = true;
    launcher.installs.kv3_install.folder = at("originals/kv3");
    // Entry 4's answer is set now for the catalog start further down.
    answer_status(4, 0);

    launcher.play_flow.start_game(false);
    EXPECT_TRUE(launcher.running[0].watched);
    // The watched child gets the value 1, while the launcher's C and SDL environments stay without
    // it.
    EXPECT_EQ(env_of(ended(0), "KV3_LAUNCHER_WATCHES"), std::optional<std::string>("1"));
    EXPECT_EQ(std::getenv("KV3_LAUNCHER_WATCHES"), nullptr);
    EXPECT_EQ(SDL_GetEnvironmentVariable(SDL_GetEnvironment(), "KV3_LAUNCHER_WATCHES"), nullptr);

    // Later starts: the expansion outside the AppImage, a catalog game, and
    // the main game again from a program outside it.
    launcher.installs.expansion_folder = at("originals/qm");
    // The expansion's program lies outside APPDIR, and its start is expected to be unwatched.
    launcher.play_flow.start_game(true);
    EXPECT_FALSE(launcher.running[1].watched);
    EXPECT_EQ(env_of(ended(1), "KV3_LAUNCHER_WATCHES"), std::nullopt);
    launcher.play_flow.start_catalog_game(4, false);
    EXPECT_EQ(env_of(ended(4), "KV3_LAUNCHER_WATCHES"), std::nullopt);
    EXPECT_EQ(std::getenv("KV3_LAUNCHER_WATCHES"), nullptr);
    EXPECT_EQ(SDL_GetEnvironmentVariable(SDL_GetEnvironment(), "KV3_LAUNCHER_WATCHES"), nullptr);
}

TEST_F(StartGame, NoUnwatchedGameInheritsTheWatchVariable)
{
    // Even when the launcher itself was started with it: children inherit
    // SDL's copy of the environment, so it is set there too.
    kv3test::EnvVar watches("KV3_LAUNCHER_WATCHES", "1");
    SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "KV3_LAUNCHER_WATCHES", "1", true);
    launcher.installs.kv3_install.found = true;
    launcher.installs.kv3_install.folder = at("originals/kv3");
    answer_status(4, 0);
    launcher.play_flow.start_game(false);
    EXPECT_FALSE(launcher.running[0].watched);
    EXPECT_EQ(env_of(ended(0), "KV3_LAUNCHER_WATCHES"), std::nullopt);
    launcher.play_flow.start_catalog_game(4, false);
    EXPECT_EQ(env_of(ended(4), "KV3_LAUNCHER_WATCHES"), std::nullopt);
    // The launcher keeps the value in both of its copies; only the child goes without it.
    EXPECT_STREQ(SDL_GetEnvironmentVariable(SDL_GetEnvironment(), "KV3_LAUNCHER_WATCHES"), "1");
    EXPECT_STREQ(std::getenv("KV3_LAUNCHER_WATCHES"), "1");
    // SDL's copy was set by hand above and is removed here.
    SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "KV3_LAUNCHER_WATCHES");
}

TEST_F(StartGame, WithoutAPrivateWorkFolderTheGameStartsWithoutAReadyFile)
{
    // Another user's link where the private folder belongs: it is refused.
    fs::create_directories(at("elsewhere"));
    // The private folder's name ends in the user id. A symlink standing in its place must be
    // refused, not followed.
    fs::create_directory_symlink(at("elsewhere"), at("tmp/kv3launcher-" + std::to_string(::getuid())));
    launcher.installs.kv3_install.found = true;
    launcher.installs.kv3_install.folder = at("originals/kv3");
    testing::internal::CaptureStdout();
    launcher.play_flow.start_game(false);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_THAT(log, HasSubstr("kv3: launcher: no ready file for the start: "));
    EXPECT_EQ(launcher.running[0].ready_file, "");
    // With no ready file, first_frame is set at start. The ready-file starts in the argument test
    // leave it false.
    EXPECT_TRUE(launcher.running[0].first_frame);
    EXPECT_THAT(ended(0).args, Not(Contains(std::string("--ready-file"))));
    // Nothing was written through the link into the other folder.
    EXPECT_TRUE(fs::is_empty(at("elsewhere")));
}

TEST_F(StartGame, ABusySlotChangesNothing)
{
    int somewhere = 0;
    // This handle is only compared, never waited on.
    SDL_Process* const busy = reinterpret_cast<SDL_Process*>(&somewhere);
    for (const int g : {0, 1, 4}) {
        SCOPED_TRACE(g);
        launcher.running.testing_slot(static_cast<std::size_t>(g)).process = busy;
        launcher.view.status = "as it was";
        launcher.view.dirty = false;
        answer_status(static_cast<std::size_t>(g), 0);
        testing::internal::CaptureStdout();
        // Entries 0 and 1 go through start_game, with 1 as the expansion. Entry 4 goes through
        // start_catalog_game.
        if (g < 2) {
            launcher.play_flow.start_game(g == 1);
        } else {
            launcher.play_flow.start_catalog_game(g, false);
        }
        // A busy slot must not log, change the status or mark the view dirty.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(launcher.view.status, "as it was");
        EXPECT_FALSE(launcher.view.dirty);
        EXPECT_EQ(launcher.running[static_cast<std::size_t>(g)].process, busy);
        // Reset so the fake handle is never treated as a running game.
        launcher.running.testing_slot(static_cast<std::size_t>(g)).process = nullptr;
    }
}

TEST_F(StartGame, AnUnstartableProgramLeavesItsSlotFree)
{
    // Both entries point at a path that does not exist, so process creation fails for each.
    launcher.games[0].program = at("bin/missing");
    launcher.games[4].program = at("bin/missing");
    launcher.installs.kv3_install.found = true;
    launcher.installs.kv3_install.folder = at("originals/kv3");
    testing::internal::CaptureStdout();
    launcher.play_flow.start_game(false);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(launcher.running[0].process, nullptr);
    EXPECT_THAT(launcher.view.status, HasSubstr("Korvath 3 did not start: "));
    EXPECT_FALSE(launcher.view.status_good);
    // start_game logs the status followed by the program path in parentheses. The catalog start
    // below logs the bare status with the kv3: launcher: prefix.
    EXPECT_THAT(log, HasSubstr("kv3launcher: " + launcher.view.status + " (" + at("bin/missing") + " "));

    answer_status(4, 0);
    testing::internal::CaptureStdout();
    launcher.play_flow.start_catalog_game(4, false);
    log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(launcher.running[4].process, nullptr);
    EXPECT_THAT(launcher.view.status, HasSubstr("Osric did not start: "));
    EXPECT_FALSE(launcher.view.status_good);
    EXPECT_THAT(log, HasSubstr("kv3: launcher: " + launcher.view.status + "\n"));
}

TEST_F(StartGame, ACatalogGameWritesItsOutputIntoItsOwnLog)
{
    answer_status(4, 0);
    // A leftover file from an earlier run sits at the log's path.
    kv3test::write_file(at("write/osr-output.log"), "an earlier run's output\n");
    testing::internal::CaptureStdout();
    launcher.play_flow.start_catalog_game(4, false);
    const std::string log = testing::internal::GetCapturedStdout();
    const RunningGame& game = launcher.running[4];
    EXPECT_EQ(game.output_log, at("write/osr-output.log"));
    EXPECT_TRUE(game.first_frame);
    EXPECT_TRUE(game.catalog);
    EXPECT_EQ(game.ready_file, "");
    EXPECT_EQ(launcher.view.status, "Osric is running.");
    EXPECT_THAT(log, HasSubstr("kv3: launcher: Osric started, its output to " + at("write/osr-output.log") + "\n"));
    const kv3test::GameCall call = ended(4);
    // A catalog game gets no arguments beyond its own program path.
    EXPECT_EQ(call.args, Strings{launcher.games[4].program});
    // Each start empties it.
    EXPECT_EQ(kv3test::read_file(at("write/osr-output.log")), "its own output\n");
}

TEST_F(StartGame, WithoutAWriteFolderTheLogGoesToThePrivateWorkFolder)
{
    // With write_dir empty, the output log must land in the private folder under TMPDIR.
    launcher.options.write_dir.clear();
    answer_status(4, 0);
    launcher.play_flow.start_catalog_game(4, false);
    const std::string output = launcher.running[4].output_log;
    EXPECT_THAT(output, HasSubstr(at("tmp") + "/kv3launcher-"));
    EXPECT_THAT(output, HasSubstr("/osr-output.log"));
    ended(4);
    EXPECT_EQ(kv3test::read_file(output), "its own output\n");
}

TEST_F(StartGame, ALinkPlantedAtTheLogsPlaceIsLeftAlone)
{
    kv3test::write_file(at("players-file.txt"), "the player's own\n");
    // A symlink at the log's path points to a player's file. The game must still start, but
    // without opening that link.
    fs::create_symlink(at("players-file.txt"), at("write/osr-output.log"));
    answer_status(4, 0);
    testing::internal::CaptureStdout();
    launcher.play_flow.start_catalog_game(4, false);
    const std::string log = testing::internal::GetCapturedStdout();
    // When no log could be opened, output_log stays empty and the shorter started line is logged.
    EXPECT_EQ(launcher.running[4].output_log, "");
    EXPECT_THAT(log, HasSubstr("kv3: launcher: Osric started\n"));
    EXPECT_THAT(log, HasSubstr("kv3: launcher: Osric: no output log ("));
    ended(4);
    // The linked file keeps its content even though the game printed a line.
    EXPECT_EQ(kv3test::read_file(at("players-file.txt")), "the player's own\n");
}

TEST_F(StartGame, ACatalogGameWithoutAStatusIsCheckedFirstAndStartsWhenItAnswers)
{
    // This test game first answers a status ask with a JSON status, then the run request.
    kv3test::make_test_game(launcher.games[4].program,
                            std::string("ask status\nstatus {\"kit\": 1, \"files\": {\"state\": \"ready\"}}\n") +
                                run_script);
    launcher.view.screen = Launcher::ScreenKind::main;
    // Activating the catalog play entry without an answered status only starts a status check. No
    // process exists yet.
    launcher.actions.activate(Launcher::id_play_catalog_base + 4);
    EXPECT_EQ(launcher.view.status, "Checking Osric...");
    EXPECT_TRUE(launcher.view.status_good);
    EXPECT_EQ(launcher.running[4].process, nullptr);
    // Polls up to 2000 times at 5 ms, about ten seconds, until the background ask is no longer
    // pending.
    for (int i = 0; i < 2000 && launcher.status_asks.later_asks_pending(); ++i) {
        SDL_Delay(5);
    }
    // Taking the finished ask is what leads to the start: the slot holds a process only after this
    // call.
    launcher.status_asks.take_later_asks(true);
    ASSERT_NE(launcher.running[4].process, nullptr);
    EXPECT_EQ(launcher.view.status, "Osric is running.");
}

TEST_F(StartGame, NothingStartsWhileAJobRunsOrWithoutAProgram)
{
    answer_status(4, 0);
    // An empty program path starts nothing.
    launcher.games[4].program.clear();
    launcher.play_flow.start_catalog_game(4, true);
    EXPECT_EQ(launcher.running[4].process, nullptr);
    launcher.games[4].program = game_at("bin/game4");
    // A running uninstall job blocks the start, even though the program exists again.
    sdlfe::Work& job = launcher.jobs.new_job(Launcher::job_uninstall);
    // The job's work returns a default Result. It only has to exist as the launcher's current job.
    job.start("A JOB", [](const sdlfe::Work::Report&) { return sdlfe::own::Result{}; });
    launcher.play_flow.start_catalog_game(4, true);
    EXPECT_EQ(launcher.running[4].process, nullptr);
    // The work is deleted and the launcher's pointer cleared, so the pointer never refers to freed
    // work.
    sdlfe::delete_work(launcher.jobs.work());
    launcher.jobs.testing_work() = nullptr;
}

} // namespace
