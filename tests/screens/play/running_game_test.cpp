/*
 * Tests the RunningGame record, which holds one started game per slot, and the launcher paths that
 * fill and empty it. A record can only be moved, and a move must leave its source without a
 * process. Waiting for a slot's game logs its exit, names a log file for a crash, and then frees
 * the slot. Real child processes come from a stub whose arguments tell it how to end. Korvath 1's
 * start is checked through a test game that records the arguments and environment it was given.
 */
#include "tests/screens/screen_fixture.h"

#include "startup/program_paths.h"
#include "tests/support/build_paths.h"
#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_process.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sdlfe::RunningGame;
using Strings = std::vector<std::string>;
using ::testing::HasSubstr;
using ::testing::Not;

// The stub takes its steps as arguments. The cases below pass pairs such as signal 11 or exit 3 to
// choose how it ends.
const std::string stub = kv3test::binary_dir() + "/tests/child_stub";

// With copying ruled out, two records can never share one process handle.
static_assert(!std::is_copy_constructible_v<RunningGame> && !std::is_copy_assignable_v<RunningGame>);
// The moves must not throw, so a record can be handed over without that risk.
static_assert(std::is_nothrow_move_constructible_v<RunningGame> && std::is_nothrow_move_assignable_v<RunningGame>);

// A process handle that is only compared, never used.
SDL_Process* fake_process(void* somewhere) { return static_cast<SDL_Process*>(somewhere); }

// Compares every field with a default-built record. It is used both for a fresh record and for
// slots the launcher should have freed.
void expect_free(const RunningGame& game)
{
    EXPECT_EQ(game.process, nullptr);
    EXPECT_EQ(game.name, "");
    EXPECT_EQ(game.ready_file, "");
    EXPECT_EQ(game.started, 0u);
    EXPECT_FALSE(game.first_frame);
    EXPECT_FALSE(game.gave_up);
    EXPECT_FALSE(game.watched);
    EXPECT_FALSE(game.catalog);
    EXPECT_EQ(game.said, "");
    EXPECT_EQ(game.status_polled, -1e9);
    EXPECT_EQ(game.log_path, "");
    EXPECT_EQ(game.log_since, fs::file_time_type{});
    EXPECT_EQ(game.output_log, "");
}

// Every field gets a non-default value, so any member a move skipped would show up as a mismatch.
// Moving twice covers both the move constructor and move assignment.
TEST(RunningGameRecord, AMoveHandsTheProcessOverWithEveryField)
{
    int somewhere = 0;
    RunningGame game;
    expect_free(game);
    game.process = fake_process(&somewhere);
    game.name = "Quillmoor";
    game.ready_file = "/r/ready";
    game.started = 42;
    game.first_frame = true;
    game.gave_up = true;
    game.watched = true;
    game.catalog = true;
    game.said = "Loading";
    game.status_polled = 250;
    game.log_path = "/qm/kv3.log";
    game.log_since = fs::file_time_type(std::chrono::seconds(7));
    game.output_log = "/w/osr-output.log";

    RunningGame moved(std::move(game));
    RunningGame assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.process, fake_process(&somewhere));
    EXPECT_EQ(assigned.name, "Quillmoor");
    EXPECT_EQ(assigned.ready_file, "/r/ready");
    EXPECT_EQ(assigned.started, 42u);
    EXPECT_TRUE(assigned.first_frame && assigned.gave_up && assigned.watched && assigned.catalog);
    EXPECT_EQ(assigned.said, "Loading");
    EXPECT_EQ(assigned.status_polled, 250);
    EXPECT_EQ(assigned.log_path, "/qm/kv3.log");
    EXPECT_EQ(assigned.log_since, fs::file_time_type(std::chrono::seconds(7)));
    EXPECT_EQ(assigned.output_log, "/w/osr-output.log");
    // One owner only: the records moved from hold no process to destroy twice.
    EXPECT_EQ(game.process, nullptr);
    EXPECT_EQ(moved.process, nullptr);

    // Assigning a fresh record must reset each field to the state of a newly built one.
    assigned = RunningGame{};
    expect_free(assigned);
}

class RunningGames : public screentest::ScreenTest {
protected:
    // The write folder lies inside the temporary folder. The global hands_off value is saved
    // because tests here change it.
    void SetUp() override
    {
        ASSERT_FALSE(temp.path().empty());
        saved_hands_off = sdlfe::hands_off();
        launcher.options.write_dir = (temp.path() / "write").string();
    }
    void TearDown() override
    {
        screentest::end_running_games(launcher);
        // hands_off is restored only after the running games are ended, so the next test sees the
        // value found at SetUp.
        sdlfe::hands_off() = saved_hands_off;
    }

    // Starts the child stub with its steps, as a game the launcher started.
    void put_child(int slot, const std::string& name, const Strings& steps, bool watched, const std::string& log)
    {
        // SDL_CreateProcess takes a null-terminated array of C strings. These pointers stay valid
        // because steps outlives the call.
        std::vector<const char*> argv = {stub.c_str()};
        for (const std::string& step : steps) {
            argv.push_back(step.c_str());
        }
        argv.push_back(nullptr);
        // testing_slot gives write access to a slot, so the test can fill it the way a launcher
        // start would.
        RunningGame& game = launcher.running.testing_slot(static_cast<std::size_t>(slot));
        // started is taken just before the process exists, so the running time the wait logs
        // covers the whole run.
        game.started = SDL_GetTicksNS();
        // The false argument leaves the child's standard streams unpiped.
        game.process = SDL_CreateProcess(argv.data(), false);
        ASSERT_NE(game.process, nullptr) << SDL_GetError();
        game.name = name;
        game.watched = watched;
        game.log_path = log;
    }

    // Waits for the slot's game and gives what the launcher logged.
    std::string wait_for(int slot)
    {
        ::testing::internal::CaptureStdout();
        // stdout is captured around the wait because the launcher writes its exit and crash lines
        // there.
        launcher.running.wait_for_game(slot, launcher.window);
        return ::testing::internal::GetCapturedStdout();
    }

    kv3test::TempFolder temp;
    bool saved_hands_off = false;
};

TEST_F(RunningGames, ACrashAtTheEndNamesTheGamesOwnLogAndFreesTheSlot)
{
    // This is the launcher's own kv3.log. A crash of a game whose log_path is empty must name this
    // file.
    const std::string write_log = launcher.options.write_dir + "/kv3.log";
    const std::string qm_log = (temp.path() / "qm-write" / "kv3.log").string();
    struct Case {
        const char* name;
        int slot;
        const char* game;
        Strings steps;
        std::string log_path;
        std::string exited;
        std::string crash;  // empty: no crash reported
    };
    const Case cases[] = {
        {"the expansion's crash names the expansion's log", 1, "Quillmoor", {"signal", "11"}, qm_log,
         "kv3launcher: Quillmoor exited (-11) after ",
         "kv3launcher: Quillmoor crashed (signal 11).\n\nThe log is " + qm_log +
             "\nPlease include it if you report this.\n"},
        {"a game without a log of its own names the launcher's kv3.log", 0, "Korvath 3", {"signal", "6"}, "",
         "kv3launcher: Korvath 3 exited (-6) after ",
         "kv3launcher: Korvath 3 crashed (signal 6).\n\nThe log is " + write_log +
             "\nPlease include it if you report this.\n"},
        {"an exit code is no crash", 1, "Quillmoor", {"exit", "3"}, qm_log, "kv3launcher: Quillmoor exited (3) after ",
         ""},
        {"a clean end", 0, "Korvath 3", {}, "", "kv3launcher: Korvath 3 exited (0) after ", ""},
    };
    // With hands_off on, a crash is reported only in the log. The SDL error check below shows that
    // no message box was tried.
    sdlfe::hands_off() = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_child(c.slot, c.game, c.steps, true, c.log_path);
        // A known error text is set first, so any SDL call that failed during the wait would
        // replace it.
        SDL_SetError("before the wait");
        const std::string log = wait_for(c.slot);
        EXPECT_THAT(log, HasSubstr(c.exited));
        // The running time after the exit line varies, so only its closing unit is checked.
        EXPECT_THAT(log, HasSubstr(" s\n"));
        if (c.crash.empty()) {
            EXPECT_THAT(log, Not(HasSubstr("crashed")));
        } else {
            EXPECT_THAT(log, HasSubstr(c.crash));
            // The other game's log must not appear: Quillmoor's crash names only qm_log, and
            // Korvath 3's names only write_log.
            EXPECT_THAT(log, Not(HasSubstr(c.log_path.empty() ? qm_log : write_log)));
        }
        // Hands off: no box was tried, which would have left an error of its own.
        EXPECT_STREQ(SDL_GetError(), "before the wait");
        // Each case, crash or clean end, must leave the slot as a free record.
        expect_free(launcher.running[static_cast<std::size_t>(c.slot)]);
    }
}

TEST_F(RunningGames, AHiddenRunShowsNoBoxEither)
{
    // hands_off is off here, so only the hidden option keeps the box away. The untouched SDL error
    // shows that none was tried.
    sdlfe::hands_off() = false;
    launcher.options.hidden = true;
    put_child(1, "Quillmoor", {"signal", "11"}, true, "");
    SDL_SetError("before the wait");
    EXPECT_THAT(wait_for(1), HasSubstr("kv3launcher: Quillmoor crashed (signal 11)."));
    EXPECT_STREQ(SDL_GetError(), "before the wait");
    expect_free(launcher.running[1]);
}

TEST_F(RunningGames, AFreeOrUnknownSlotIsLeftAlone)
{
    // Slot 0 is empty, while -1 and max_games lie outside the slots. None of them may log
    // anything.
    for (const int slot : {0, -1, static_cast<int>(sdlfe::max_games)}) {
        EXPECT_EQ(wait_for(slot), "") << slot;
    }
}

TEST_F(RunningGames, NoteStartedFillsAFreshSlotAndSaysItRuns)
{
    int somewhere = 0;
    RunningGame& slot = launcher.running.testing_slot(6);
    // The slot first holds an earlier game's values, to show that note_started resets them instead
    // of keeping them.
    slot.said = "an earlier game's words";
    slot.ready_file = "/old/ready";
    slot.watched = true;
    slot.status_polled = 5;
    // This is read before the call, so started can be bounded on both sides.
    const std::uint64_t before = SDL_GetTicksNS();
    launcher.play_flow.note_started(6, fake_process(&somewhere), "Vedra");
    EXPECT_EQ(slot.process, fake_process(&somewhere));
    EXPECT_EQ(slot.name, "Vedra");
    EXPECT_TRUE(slot.first_frame);
    EXPECT_TRUE(slot.catalog);
    EXPECT_GE(slot.started, before);
    EXPECT_LE(slot.started, SDL_GetTicksNS());
    EXPECT_EQ(slot.said, "");
    EXPECT_EQ(slot.ready_file, "");
    EXPECT_FALSE(slot.watched);
    EXPECT_FALSE(slot.gave_up);
    EXPECT_EQ(slot.status_polled, -1e9);
    EXPECT_EQ(launcher.view.status, "Vedra is running.");
    EXPECT_TRUE(launcher.view.status_good);
    // The fake handle is cleared so that nothing later treats it as a real process.
    slot.process = nullptr;
}

// Korvath 1 as the test game, recording how it was started.
class Kv1Start : public RunningGames {
protected:
    void SetUp() override
    {
        RunningGames::SetUp();
        program = temp.path() / "kv1" / "korv1-rewoven";
        // The test game answers a run request and exits 0. It records each call in a file beside
        // the program, which start() reads.
        kv3test::make_test_game(program, "ask run\nexit 0\n");
        // Entry 2 is Korvath 1: start_kv1 fills slot 2 and names it that.
        launcher.games[2].program = program.string();
        launcher.options.game_args = {"--windowed", "--nosound"};
        // The install folders are fixed, so the expected argument lists can spell them out.
        launcher.installs.kv3_install.found = true;
        launcher.installs.kv3_install.folder = "/games/Korvath 3";
        launcher.installs.expansion_folder = "/games/Quillmoor";
        launcher.installs.kv1_game_folder = "/games/Korvath 1989";
    }

    // Starts Korvath 1, waits for it and gives its recorded call.
    kv3test::GameCall start()
    {
        ::testing::internal::CaptureStdout();
        // stdout is captured across the start, so a failed start can show the log in the assertion
        // message.
        launcher.play_flow.start_kv1();
        log = ::testing::internal::GetCapturedStdout();
        RunningGame& slot = launcher.running.testing_slot(2);
        EXPECT_NE(slot.process, nullptr) << log;
        if (slot.process == nullptr) {
            return {};
        }
        EXPECT_EQ(slot.name, "Korvath 1");
        EXPECT_TRUE(slot.catalog);
        EXPECT_TRUE(slot.first_frame);
        EXPECT_EQ(launcher.view.status, "Korvath 1 is running.");
        EXPECT_TRUE(launcher.view.status_good);
        EXPECT_THAT(log, HasSubstr("kv3: launcher: Korvath 1 started\n"));
        // Blocks until the child ends, so its call is recorded before it is read. The handle is
        // then destroyed and the slot reset, so the next case can start again.
        SDL_WaitProcess(slot.process, true, nullptr);
        SDL_DestroyProcess(slot.process);
        slot = RunningGame{};
        const std::vector<kv3test::GameCall> calls = kv3test::test_game_calls(program);
        EXPECT_FALSE(calls.empty());
        // Emptying the calls file keeps one case's call from being read as the next case's.
        kv3test::write_file(program.string() + ".script.calls", "");
        return calls.empty() ? kv3test::GameCall{} : calls.back();
    }

    static std::optional<std::string> variable(const kv3test::GameCall& call, const std::string& name)
    {
        for (const std::string& entry : call.env) {
            // name plus '=' must match at position 0. For example,
            // HEXFALL_UPDATE_AVAILABLE=kv1-v1.1.0 gives kv1-v1.1.0, while a longer variable name
            // that merely begins with name does not match.
            if (entry.rfind(name + "=", 0) == 0) {
                return entry.substr(name.size() + 1);
            }
        }
        return std::nullopt;
    }

    fs::path program;
    std::string log;
};

TEST_F(Kv1Start, ItsArgumentsFollowWhatItsStatusSays)
{
    // These are the arguments used when no --with pairs apply: the expansion, main install and
    // Korvath 1 game folders, each after its flag.
    const Strings folders = {"--install",    "/games/Quillmoor",  "--kv3-install", "/games/Korvath 3",
                             "--kv1-game",   "/games/Korvath 1989"};
    struct Case {
        const char* name;
        bool answered;
        int setup;
        bool main_found;
        Strings middle;
    };
    const Case cases[] = {
        {"setup above 0: the --with pairs in the order of its needs", true, 1, true,
         {"--with", "korv3=/games/Korvath 3", "--with", "korv3-qm=/games/Quillmoor"}},
        {"a needed game without known files adds nothing", true, 2, false,
         {"--with", "korv3-qm=/games/Quillmoor"}},
        {"setup 0: the three install folders", true, 0, true, folders},
        {"no status read: the three install folders", false, 5, true, folders},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whether a status answer exists, and the setup it reports, pick between the --with form
        // and the three folder flags. A setup of 5 with no answer still gives the folders.
        launcher.checks.set_status_answered(2, c.answered);
        launcher.games[2].status.setup = c.setup;
        // With main_found false, the korv3 pair is dropped and the expansion's pair stays.
        launcher.installs.kv3_install.found = c.main_found;
        Strings expected = {program.string()};
        expected.insert(expected.end(), c.middle.begin(), c.middle.end());
        // --no-launcher and the configured game_args come after the chosen middle part in every
        // case.
        expected.insert(expected.end(), {"--no-launcher", "--windowed", "--nosound"});
        EXPECT_EQ(start().args, expected);
    }
}

TEST_F(Kv1Start, OnlyANewerReleaseOfAnUpdatableCopyIsToldAndOnlyToTheChild)
{
    // The variable is cleared in both the C environment and SDL's copy, so any value the child
    // sees comes from the start itself.
    kv3test::EnvVar clean("HEXFALL_UPDATE_AVAILABLE", std::nullopt);
    SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "HEXFALL_UPDATE_AVAILABLE");
    struct Case {
        const char* name;
        bool given;
        sdlfe::Launcher::InstallKind kind;
        int state;
        std::string tag;
        std::optional<std::string> told;
    };
    using L = sdlfe::Launcher;
    const Case cases[] = {
        {"a newer release of the installed copy", false, L::install_record, 3, "kv1-v1.1.0", "kv1-v1.1.0"},
        {"a newer release of a linked copy", false, L::install_linked, 3, "kv1-v1.2.0", "kv1-v1.2.0"},
        {"the program beside the launcher", true, L::install_beside, 3, "kv1-v1.1.0", std::nullopt},
        {"the newest already", false, L::install_record, 4, "kv1-v1.0.0", std::nullopt},
        {"no installed version", false, L::install_none, 3, "kv1-v1.1.0", std::nullopt},
        {"a newer release without a tag", false, L::install_record, 3, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The installed tag and linked version stay at 1.0.0. Only the kind, the given flag, the
        // check state and the release tag vary from case to case.
        launcher.games[2].program_given = c.given;
        launcher.games[2].install_kind = c.kind;
        launcher.games[2].record.tag = "kv1-v1.0.0";
        launcher.games[2].linked_version = "1.0.0";
        launcher.games[2].check.state = c.state;
        launcher.games[2].check.release.tag = c.tag;
        const kv3test::GameCall call = start();
        // The tag must reach the child's environment only when told is set. The log mentions the
        // variable only in those cases.
        EXPECT_EQ(variable(call, "HEXFALL_UPDATE_AVAILABLE"), c.told);
        if (c.told) {
            EXPECT_THAT(log, HasSubstr("kv3: launcher: HEXFALL_UPDATE_AVAILABLE=" + *c.told + " for its start\n"));
        } else {
            EXPECT_THAT(log, Not(HasSubstr("HEXFALL_UPDATE_AVAILABLE")));
        }
        // Neither of the test process's own environments may keep the variable after a start.
        EXPECT_EQ(std::getenv("HEXFALL_UPDATE_AVAILABLE"), nullptr);
        EXPECT_EQ(SDL_GetEnvironmentVariable(SDL_GetEnvironment(), "HEXFALL_UPDATE_AVAILABLE"), nullptr);
    }
}

TEST_F(Kv1Start, NothingStartsWhileItsSlotHoldsAProcess)
{
    int somewhere = 0;
    // A fake handle marks slot 2 busy. The start must not replace it, change the status or run the
    // program.
    launcher.running.testing_slot(2).process = fake_process(&somewhere);
    launcher.running.testing_slot(2).name = "Korvath 1";
    launcher.view.status = "as it was";
    launcher.play_flow.start_kv1();
    EXPECT_EQ(launcher.running[2].process, fake_process(&somewhere));
    EXPECT_EQ(launcher.view.status, "as it was");
    EXPECT_TRUE(kv3test::test_game_calls(program).empty());
    // Cleared so the fake handle is never waited on or destroyed.
    launcher.running.testing_slot(2).process = nullptr;
}

TEST_F(Kv1Start, AProgramThatCannotStartIsSaidAndLeavesTheSlotFree)
{
    const fs::path not_runnable = temp.path() / "kv1" / "not-runnable";
    kv3test::write_file(not_runnable, "#!/bin/sh\nexit 0\n");
    // A script without execute permission cannot run. This gives a third failing path beside a
    // missing file and an empty path.
    fs::permissions(not_runnable, fs::perms::owner_read | fs::perms::owner_write);
    for (const std::string& path : {(temp.path() / "missing").string(), not_runnable.string(), std::string()}) {
        SCOPED_TRACE(path);
        launcher.games[2].program = path;
        // status_good starts true, so the test shows that the failure sets it to false.
        launcher.view.status_good = true;
        ::testing::internal::CaptureStdout();
        launcher.play_flow.start_kv1();
        log = ::testing::internal::GetCapturedStdout();
        EXPECT_THAT(launcher.view.status, ::testing::StartsWith("Korvath 1 did not start: "));
        // The status must carry a reason after the prefix, not stop at it.
        EXPECT_GT(launcher.view.status.size(), std::string("Korvath 1 did not start: ").size());
        EXPECT_FALSE(launcher.view.status_good);
        // The same status text must appear as a whole log line.
        EXPECT_THAT(log, HasSubstr("kv3: launcher: " + launcher.view.status + "\n"));
        expect_free(launcher.running[2]);
    }
}

} // namespace
