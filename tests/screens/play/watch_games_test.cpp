/*
 * Tests the launcher pass that watches running games. Each case starts real test-game child
 * processes in launcher slots and runs single passes of watch_games_at at chosen times on a
 * made-up clock. The fixture's start() fills a RunningGame slot the way the starters leave it.
 * wait_for_end() blocks until a child has exited, so the next pass sees the end, and look() runs
 * one pass with stdout captured and returns what it printed. SetUp clears hands_off and sends
 * error boxes into `boxes`; TearDown ends any game still running and puts hands_off back.
 */
#include "tests/screens/screen_fixture.h"

#include "orvex/process/child_start.h"
#include "startup/program_paths.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_process.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sdlfe::Launcher;
using sdlfe::RunningGame;
using ::testing::HasSubstr;
using ::testing::Not;

// The started games' clock: every slot started at this SDL tick count, and
// each look is made at a time given in milliseconds after it.
constexpr std::uint64_t start_ns = 5'000'000'000'000ULL;
// The millisecond offset becomes nanoseconds on that clock, and any fraction of a nanosecond is
// cut off: at_ms(2500) is start_ns + 2'500'000'000.
std::uint64_t at_ms(double ms) { return start_ns + static_cast<std::uint64_t>(ms * 1e6); }

// Counts overlapping matches as well, because each search restarts one byte after the last hit:
// "aa" is found twice in "aaa".
int count_of(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// "é" (two bytes) and "a" in turn, `count` characters in all.
std::string wide_characters(int count)
{
    std::string text;
    for (int n = 0; n < count; ++n) {
        // Characters and bytes differ on purpose: 200 characters come to 100 × 2 + 100 = 300
        // bytes, which lets the status-line cases tell a character limit from a byte limit.
        text += n % 2 == 0 ? "\xc3\xa9" : "a";
    }
    return text;
}

// Each test gets a fresh temporary folder and a launcher whose write folder lies inside it; the
// tests in loops reuse slots, so start() resets a slot before filling it.
class WatchGames : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        // An ASSERT here stops the test before any path is built on an empty temporary folder.
        ASSERT_FALSE(temp.path().empty());
        // hands_off is a process-wide setting: it is saved here and restored in TearDown so other
        // tests see it unchanged, and it is cleared so the crash box can be shown.
        saved_hands_off = sdlfe::hands_off();
        sdlfe::hands_off() = false;
        // The main game's kv3.log is looked for in this folder, so it has to exist before any game
        // starts.
        launcher.options.write_dir = (temp.path() / "write").string();
        fs::create_directories(launcher.options.write_dir);
        // Error boxes are collected as title/text pairs instead of being shown, for the crash
        // cases to check.
        launcher.running.testing_error_box([this](const std::string& title, const std::string& text) {
            boxes.emplace_back(title, text);
        });
    }
    void TearDown() override
    {
        // Ends the children that are still running, such as the games left hanging, so none
        // outlives the test or keeps its slot taken.
        screentest::end_running_games(launcher);
        sdlfe::hands_off() = saved_hands_off;
    }

    // Starts the test game with `script` as its run, as the starters leave
    // it in the slot: the main game and the expansion with a ready file and
    // their kv3.log, a catalog game with its output going to `output_log`
    // when that is given.
    RunningGame& start(int slot, const std::string& script, const std::string& output_log = "")
    {
        // Each slot gets its own program under game<slot>, so games in different slots don't share
        // a file.
        const fs::path program = temp.path() / ("game" + std::to_string(slot)) / "program";
        kv3test::make_test_game(program, "ask run\n" + script);
        orvex::ChildStart child{.args = {program.string()}};
        SDL_IOStream* output = nullptr;
        // Output is redirected only when a log path is given; otherwise the child's output is left
        // as start_child sets it.
        if (!output_log.empty()) {
            output = SDL_IOFromFile(output_log.c_str(), "wb");
            child.output = SDL_PROCESS_STDIO_REDIRECT;
            child.output_stream = output;
        }
        RunningGame& game = launcher.running.testing_slot(static_cast<std::size_t>(slot));
        // Wipes whatever a previous loop case left in the slot, such as first_frame, gave_up or
        // watched.
        game = RunningGame{};
        game.process = orvex::start_child(child);
        if (output != nullptr) {
            SDL_CloseIO(output);
        }
        // EXPECT rather than ASSERT, since ASSERT can only be used in a function returning void
        // and this one returns a reference.
        EXPECT_NE(game.process, nullptr) << SDL_GetError();
        // Every slot counts as started at start_ns, so look(ms) is exactly ms milliseconds after
        // the start and the logged times match the numbers passed.
        game.started = start_ns;
        // Slots 0 and 1 get ready files and their own kv3.log: the main game's lies in the write
        // folder, the expansion's under qm-write. Every other slot is set up as a catalog game
        // named from game_row.
        if (slot <= 1) {
            game.name = slot == 0 ? "Korvath 3" : "Quillmoor";
            game.ready_file = (temp.path() / ("kv3-ready-" + std::to_string(slot))).string();
            game.log_path = slot == 0 ? launcher.options.write_dir + "/kv3.log"
                                      : (temp.path() / "qm-write" / "kv3.log").string();
            // A second before now: a file's write time is taken from a
            // coarser clock than the file clock's now.
            game.log_since = fs::file_time_type::clock::now() - std::chrono::seconds(1);
        } else {
            // Catalog games start out marked as past their first frame, with their output log path
            // recorded for the end report.
            game.name = upgrades::update::game_row(slot).name;
            game.first_frame = true;
            game.catalog = true;
            game.output_log = output_log;
        }
        return game;
    }

    // Waits until the slot's game has ended, so that the next look sees it.
    void wait_for_end(int slot)
    {
        // The slot has to hold a process, or the wait would have nothing to wait for;
        // SDL_WaitProcess with block true returns only once the child has exited.
        SDL_Process* process = launcher.running[static_cast<std::size_t>(slot)].process;
        ASSERT_NE(process, nullptr);
        ASSERT_TRUE(SDL_WaitProcess(process, true, nullptr));
    }

    // One pass's look at the games, at that time; gives what it logged.
    std::string look(double ms)
    {
        ::testing::internal::CaptureStdout();
        // The returned text is all the pass printed, so "" means the pass said nothing at that
        // time.
        launcher.play_flow.watch_games_at(at_ms(ms));
        return ::testing::internal::GetCapturedStdout();
    }

    // Owns the game programs, ready files and write folder made during the test.
    kv3test::TempFolder temp;
    bool saved_hands_off = false;
    // Title and text of every error box, in the order they were raised.
    std::vector<std::pair<std::string, std::string>> boxes;
};

// The ready file and its .status companion are written only after a silent pass at 3000 ms, so the
// pass at 3400 ms must find the file and report that time. Both files are expected to be removed.
TEST_F(WatchGames, TheReadyFileIsTheFirstFrame)
{
    RunningGame& game = start(0, "hang\n");
    const std::string ready = game.ready_file;
    EXPECT_EQ(look(3000), "");
    EXPECT_FALSE(game.first_frame);

    kv3test::write_file(ready + ".status", "Loading\n");
    kv3test::write_file(ready, "");
    const std::string log = look(3400);
    EXPECT_THAT(log, HasSubstr("kv3launcher: the game's first frame 3400 ms after Korvath 3 was started: "
                               "the launcher stays open\n"));
    EXPECT_TRUE(game.first_frame);
    EXPECT_EQ(launcher.view.status, "Korvath 3 is running.");
    EXPECT_TRUE(launcher.view.status_good);
    EXPECT_FALSE(fs::exists(ready));
    EXPECT_FALSE(fs::exists(ready + ".status"));
    // After its first frame a game is only watched for its end.
    EXPECT_EQ(look(90'000), "");
    EXPECT_NE(game.process, nullptr);
}

// A symlink to a missing target makes fs::exists false, so only a check for any entry under that
// name finds it; symlink_status then checks that the link itself was removed.
TEST_F(WatchGames, AnyEntryUnderTheReadyFilesNameCounts)
{
    RunningGame& game = start(1, "hang\n");
    fs::create_symlink(temp.path() / "nowhere", game.ready_file);
    EXPECT_THAT(look(500), HasSubstr("first frame 500 ms after Quillmoor was started"));
    EXPECT_TRUE(game.first_frame);
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp.path() / "kv3-ready-1")));
}

TEST_F(WatchGames, NoFirstFrameInTimeIsSaidOnceAndTheWatchGoesOn)
{
    // With a 1500 ms limit, 1499 ms is still quiet and 1501 ms is late; the message gives the
    // limit in whole seconds, so 1.5 s shows as 2 s.
    launcher.options.script.ready_ms = "1500";
    RunningGame& game = start(0, "hang\n");
    EXPECT_EQ(look(1499), "");
    const std::string log = look(1501);
    EXPECT_EQ(count_of(log, "no first frame"), 1);
    EXPECT_THAT(log, HasSubstr("kv3launcher: no first frame from the game after 2 s: the launcher stays\n"));
    EXPECT_EQ(launcher.view.status, "Korvath 3 has not shown a picture yet: still waiting (see kv3.log).");
    EXPECT_FALSE(launcher.view.status_good);
    EXPECT_TRUE(game.gave_up);
    // The time-out is said only once: a later pass over the limit stays silent.
    EXPECT_EQ(look(30'000), "");

    // The first frame still counts after the time-out.
    kv3test::write_file(game.ready_file, "");
    EXPECT_THAT(look(31'000), HasSubstr("first frame 31000 ms"));
    EXPECT_EQ(launcher.view.status, "Korvath 3 is running.");
}

// Each case changes ready_ms before starting, so the value in force is the one set at that moment.
TEST_F(WatchGames, TheLimitIsReadOnEachPass)
{
    struct Case {
        const char* value;  // null: unset, the setting's 20 seconds
        double quiet_ms;
        double late_ms;
        const char* seconds;
    };
    // A quiet_ms of -1 skips the quiet look. "250.4" is treated as 250 ms, shown as 0 s; text that
    // is not a number times out already at 0.5 ms.
    const Case cases[] = {
        {nullptr, 20'000, 20'001, "20"},
        {"250.4", 250, 251, "0"},
        {"not a number", -1, 0.5, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
        launcher.options.script.ready_ms = c.value == nullptr ? std::nullopt : std::optional<std::string>(c.value);
        RunningGame& game = start(0, "hang\n");
        if (c.quiet_ms >= 0) {
            EXPECT_EQ(look(c.quiet_ms), "");
        }
        EXPECT_THAT(look(c.late_ms), HasSubstr(std::string("kv3launcher: no first frame from the game after ") +
                                               c.seconds + " s: the launcher stays\n"));
        EXPECT_TRUE(game.gave_up);
        // The game is killed and one more pass is run, so the pass deals with its end before the
        // next case starts slot 0 again.
        SDL_KillProcess(game.process, true);
        wait_for_end(0);
        look(c.late_ms);
    }
}

// Passes run every 50 ms up to 60 s, far past the 20 s default, with the companion written at 1 s:
// its first line is reported once and the time-out never fires.
TEST_F(WatchGames, AGameThatSaysSomethingIsNeverTimedOut)
{
    RunningGame& game = start(0, "hang\n");
    const std::string companion = game.ready_file + ".status";
    std::string log;
    for (int ms = 0; ms <= 60'000; ms += 50) {
        if (ms == 1000) {
            kv3test::write_file(companion, "Unpacking the movies\nand more after it");
        }
        log += look(ms);
    }
    EXPECT_EQ(count_of(log, "kv3launcher: the game says: Unpacking the movies\n"), 1) << log;
    EXPECT_THAT(log, Not(HasSubstr("no first frame")));
    EXPECT_EQ(launcher.view.status, "Unpacking the movies");
    EXPECT_TRUE(launcher.view.status_good);
    EXPECT_FALSE(game.gave_up);

    // A new line is said again; an emptied file changes nothing.
    kv3test::write_file(companion, "Almost there");
    EXPECT_THAT(look(60'300), HasSubstr("the game says: Almost there\n"));
    kv3test::write_file(companion, "");
    EXPECT_EQ(look(60'600), "");
    EXPECT_EQ(launcher.view.status, "Almost there");
}

// The pass at 0 ms makes the first read. At 249 ms it is too early, and 250 ms is the first pass
// that may read again; "Step two" is written after 250 ms, so 400 ms is too soon and 500 ms reads
// it.
TEST_F(WatchGames, TheCompanionIsReadAtMostEveryQuarterSecond)
{
    RunningGame& game = start(0, "hang\n");
    const std::string companion = game.ready_file + ".status";
    look(0);
    kv3test::write_file(companion, "Step one");
    EXPECT_EQ(look(249), "");
    EXPECT_THAT(look(250), HasSubstr("Step one"));
    kv3test::write_file(companion, "Step two");
    EXPECT_EQ(look(400), "");
    EXPECT_THAT(look(500), HasSubstr("Step two"));
}

// play_then_quit is on: the run quits only when the restarted game was the only one, so the case
// with a game in slot 4 expects quit to stay false.
TEST_F(WatchGames, ExitCode93IsARestartBeforeOrAfterTheFirstFrame)
{
    struct Case {
        const char* name;
        int slot;
        bool first_frame;
        bool other_runs;
        bool quit;
    };
    const Case cases[] = {
        {"the main game before its first frame, alone", 0, false, false, true},
        {"the expansion after its first frame, alone", 1, true, false, true},
        {"the main game while another game runs", 0, true, true, false},
    };
    launcher.options.play_then_quit = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, since an earlier case may have set it.
        launcher.run_exit.quit = false;
        if (c.other_runs) {
            start(4, "hang\n");
        }
        RunningGame& game = start(c.slot, "exit 93\n");
        // The game is marked as watched and, depending on the case, as past its first frame; the
        // companion is written so the test can see that it is removed.
        game.first_frame = c.first_frame;
        game.watched = true;
        const std::string ready = game.ready_file;
        kv3test::write_file(ready + ".status", "Loading");
        wait_for_end(c.slot);
        const std::string name = c.slot == 0 ? "Korvath 3" : "Quillmoor";
        const std::string log = look(2500);
        EXPECT_THAT(log, HasSubstr("kv3launcher: " + name +
                                   " started itself again after 2.5 s (the game goes on, no longer watched)\n"));
        EXPECT_THAT(log, Not(HasSubstr("exited")));
        EXPECT_THAT(log, Not(HasSubstr("status line:")));
        EXPECT_EQ(launcher.view.status, name + " started itself again: it runs on, but its panel can't follow it.");
        EXPECT_TRUE(launcher.view.status_good);
        EXPECT_EQ(launcher.run_exit.quit, c.quit);
        EXPECT_EQ(launcher.running[static_cast<std::size_t>(c.slot)].process, nullptr);
        EXPECT_FALSE(fs::exists(ready + ".status"));
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(launcher.view.screen, Launcher::ScreenKind::main);
        // Ends the slot 4 game between cases, so the next case starts with only its own game.
        TearDown();
    }
}

// For a catalog game, 93 is expected to be reported as an ordinary exit with an error.
TEST_F(WatchGames, ACatalogGameHasNoRestartCode)
{
    start(4, "exit 93\n");
    wait_for_end(4);
    const std::string log = look(60'000);
    EXPECT_THAT(log, HasSubstr("kv3: launcher: Osric exited (93)\n"));
    EXPECT_EQ(launcher.view.status, "Osric closed with an error: see its log.");
}

// Only the first case expects a box: hands_off, hidden or an unwatched game each hold it back. The
// log line and the status line are expected in every case.
TEST_F(WatchGames, AWatchedCrashGetsItsBoxNamingItsOwnLog)
{
    struct Case {
        const char* name;
        bool hands_off;
        bool hidden;
        bool watched;
        bool box;
    };
    const Case cases[] = {
        {"watched", false, false, true, true},
        {"hands off", true, false, true, false},
        {"hidden", false, true, true, false},
        {"not watched", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        sdlfe::hands_off() = c.hands_off;
        launcher.options.hidden = c.hidden;
        RunningGame& game = start(1, "signal 11\n");
        game.watched = c.watched;
        // Past its first frame, so the 65 s run ends as a crash rather than a failed start.
        game.first_frame = true;
        const std::string qm_log = game.log_path;
        wait_for_end(1);
        const std::string log = look(65'000);
        EXPECT_THAT(log, HasSubstr("kv3launcher: Quillmoor exited (-11) after 65.0 s\n"));
        EXPECT_EQ(launcher.view.status, "Quillmoor stopped unexpectedly: see kv3.log.");
        EXPECT_FALSE(launcher.view.status_good);
        if (c.box) {
            EXPECT_THAT(log, HasSubstr("kv3: launcher: Quillmoor crashed (signal 11)\n"));
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].first, "Quillmoor");
            EXPECT_EQ(boxes[0].second,
                      "Quillmoor crashed.\n\nThe log is " + qm_log + "\nPlease include it if you report this.");
        } else {
            EXPECT_THAT(log, Not(HasSubstr("crashed")));
            EXPECT_TRUE(boxes.empty());
        }
        // The pass is expected to clear the slot's process once it has reported the end.
        EXPECT_EQ(launcher.running[1].process, nullptr);
    }
}

TEST_F(WatchGames, HowTheMainGameEndedIsOnTheStatusLine)
{
    struct Case {
        const char* name;
        std::string script;
        bool first_frame;
        std::string log_text;  // empty: no kv3.log
        bool log_before_start;
        std::string status;
        bool good;
        bool offered;
    };
    // 250 w's are cut to 197 and "..." is added, 200 characters in all; 200 wide characters (300
    // bytes) pass whole, while 201 are cut to 197 plus "...", so the limit counts characters.
    const std::string long_line = "first\n" + std::string(250, 'w') + "\n";
    const std::string wide_line = wide_characters(200) + "\n";
    const std::string wider_line = wide_characters(201) + "\n";
    // The last case field says whether the status line is expected in the log. "starting\nNo
    // Korv3.exe in /games\n\n" shows that the trailing empty line is skipped, so the last line
    // with text is used.
    const Case cases[] = {
        {"closed after its first frame", "exit 0\n", true, "", false, "Korvath 3 closed.", true, false},
        {"closed before its first frame", "exit 0\n", false, "", false, "", true, false},
        {"an error after its first frame", "exit 1\n", true, "boom\n", false,
         "Korvath 3 closed with an error: see kv3.log.", false, false},
        {"an error at its start, its log's last line", "exit 1\n", false, "starting\nNo Korv3.exe in /games\n\n",
         false, "Korvath 3 stopped at its start: No Korv3.exe in /games", false, true},
        {"an error at its start, a log older than the start", "exit 1\n", false, "an old run\n", true,
         "Korvath 3 closed with an error: see kv3.log.", false, true},
        {"an error at its start, no log", "exit 1\n", false, "", false,
         "Korvath 3 closed with an error: see kv3.log.", false, true},
        {"a long last line", "exit 1\n", false, long_line, false, "Korvath 3 stopped at its start: " +
         std::string(197, 'w') + "...", false, true},
        {"200 characters in more bytes are not cut", "exit 1\n", false, wide_line, false,
         "Korvath 3 stopped at its start: " + wide_line.substr(0, wide_line.size() - 1), false, true},
        {"a long line of wide characters", "exit 1\n", false, wider_line, false, "Korvath 3 stopped at its start: " +
         wide_characters(197) + "...", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is removed before every case, so one case's kv3.log is never read by the next.
        const std::string own_log = launcher.options.write_dir + "/kv3.log";
        fs::remove(own_log);
        if (c.log_before_start) {
            kv3test::write_file(own_log, c.log_text);
        }
        RunningGame& game = start(0, c.script);
        game.first_frame = c.first_frame;
        if (c.log_before_start) {
            // log_since is set one second past the log's write time, so a log written before the
            // start is not taken as this run's.
            game.log_since = fs::last_write_time(own_log) + std::chrono::seconds(1);
        } else if (!c.log_text.empty()) {
            kv3test::write_file(own_log, c.log_text);
        }
        wait_for_end(0);
        const std::string log = look(2000);
        EXPECT_THAT(log, HasSubstr("kv3launcher: Korvath 3 exited ("));
        EXPECT_THAT(log, HasSubstr(") after 2.0 s\n"));
        EXPECT_EQ(launcher.view.status, c.status);
        EXPECT_EQ(launcher.view.status_good, c.good);
        // Its status does not cover its setup: no files are offered, but the
        // status line of a failed start is logged.
        EXPECT_THAT(log, Not(HasSubstr("offered")));
        EXPECT_EQ(log.find("kv3: launcher: status line: " + c.status + "\n") != std::string::npos, c.offered);
        EXPECT_EQ(launcher.view.screen, Launcher::ScreenKind::main);
    }
}

// Only the main screen and a game page lead to the offer; the data screen or a running job leave
// the screen as it was.
TEST_F(WatchGames, AFailedStartOffersTheGameFilesWhenItsStatusCoversThem)
{
    struct Case {
        const char* name;
        Launcher::ScreenKind screen;
        bool job;
        bool offered;
    };
    const Case cases[] = {
        {"the main screen", Launcher::ScreenKind::main, false, true},
        {"a game page", Launcher::ScreenKind::game_page, false, true},
        {"the data screen", Launcher::ScreenKind::data, false, false},
        {"a job runs", Launcher::ScreenKind::main, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The game's status is marked as answered, with setup 1, so that it covers the game files.
        launcher.checks.set_status_answered(0, true);
        launcher.games[0].status.setup = 1;
        launcher.view.screen = c.screen;
        sdlfe::Work job;
        // Points at a local Work only for this pass, and is cleared right after it, since `job` is
        // destroyed at the end of each loop case.
        launcher.jobs.testing_work() = c.job ? &job : nullptr;
        // The offer opens the find screen for the game's files.
        start(0, "exit 1\n");
        // Set after start(), because the test game's program only exists once start() has made it.
        launcher.games[0].program = (temp.path() / "game0" / "program").string();
        kv3test::write_file(launcher.options.write_dir + "/kv3.log", "No game files found\n");
        wait_for_end(0);
        const std::string log = look(2000);
        launcher.jobs.testing_work() = nullptr;
        const std::string text = "Korvath 3 stopped at its start: No game files found";
        EXPECT_EQ(launcher.view.status, text);
        EXPECT_FALSE(launcher.view.status_good);
        EXPECT_THAT(log, HasSubstr("kv3: launcher: status line: " + text + "\n"));
        if (c.offered) {
            EXPECT_THAT(log, HasSubstr("kv3: launcher: Korvath 3 failed 2.0 s after its start: its game files "
                                       "offered\n"));
            EXPECT_EQ(launcher.view.screen, Launcher::ScreenKind::find);
            EXPECT_EQ(launcher.queries.find_screen_game(), 0);
            EXPECT_TRUE(launcher.actions.kept.files_from_button);
        } else {
            EXPECT_THAT(log, Not(HasSubstr("offered")));
            EXPECT_EQ(launcher.view.screen, c.screen);
        }
        // Reset so the next case starts without the previous offer's mark.
        launcher.actions.kept.files_from_button = false;
    }
}

TEST_F(WatchGames, ACatalogGameEndsWithItsOutputsLastLines)
{
    const std::string output = (temp.path() / "vdr-output.log").string();
    std::string script;
    for (int n = 1; n <= 45; ++n) {
        script += "line output line " + std::to_string(n) + "\n";
    }
    struct Case {
        const char* name;
        int code;
        double ms;
        std::string status;
        bool good;
    };
    const Case cases[] = {
        {"closed after an hour", 0, 3'600'000, "Vedra and the Very Long Name closed.", true},
        {"an error after ten seconds", 2, 10'000, "Vedra and the Very Long Name closed with an error: see its log.",
         false},
        {"an error at its start", 2, 9'900, "Vedra and the Very Long Name stopped at its start: output line 45",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts slot 6 with the output going to the same file.
        start(6, script + "exit " + std::to_string(c.code) + "\n", output);
        wait_for_end(6);
        const std::string log = look(c.ms);
        EXPECT_THAT(log, HasSubstr("kv3: launcher: Vedra and the Very Long Name exited (" + std::to_string(c.code) +
                                   ")\n"));
        EXPECT_THAT(log, HasSubstr("kv3: launcher: Vedra and the Very Long Name's last lines (" + output +
                                   "):\n  | output line 6\n"));
        EXPECT_EQ(count_of(log, "  | output line "), 40);
        EXPECT_THAT(log, HasSubstr("  | output line 45\n"));
        EXPECT_EQ(launcher.view.status, c.status);
        EXPECT_EQ(launcher.view.status_good, c.good);
        // Its program answers no status: nothing is offered.
        EXPECT_THAT(log, Not(HasSubstr("offered")));
        EXPECT_EQ(launcher.view.screen, Launcher::ScreenKind::main);
        EXPECT_EQ(launcher.running[6].process, nullptr);
    }
}

// The catalog program answers a status with setup 1 and describes its files, so a failed start
// leads to the find screen for game 4.
TEST_F(WatchGames, ACatalogGameThatSetsItsFilesUpIsOfferedThemAfterAFailedStart)
{
    const fs::path program = temp.path() / "osr" / "osric";
    // The offer opens the game's own description of its files.
    kv3test::make_test_game(program,
                            "ask status\nstatus {\"setup\": 1, \"files\": {\"state\": 0}}\n"
                            "ask setup describe\nsetup {\"done\": true, \"ok\": true, \"find_words\": \"Find it.\"}\n");
    // The status and setup answers come from this program, set before the game in slot 4 starts.
    launcher.games[4].program = program.string();
    const std::string output = (temp.path() / "osr-output.log").string();
    start(4, "line Missing data files\nexit 3\n", output);
    wait_for_end(4);
    const std::string log = look(1500);
    const std::string text = "Osric stopped at its start: Missing data files";
    EXPECT_THAT(log, HasSubstr("kv3: launcher: Osric failed 1.5 s after its start: its game files offered\n"));
    EXPECT_THAT(log, HasSubstr("kv3: launcher: status line: " + text + "\n"));
    EXPECT_TRUE(launcher.checks.status_answered(4));
    EXPECT_EQ(launcher.view.screen, Launcher::ScreenKind::find);
    EXPECT_EQ(launcher.actions.kept.files_game, 4);
    EXPECT_EQ(launcher.view.status, text);
    EXPECT_FALSE(launcher.view.status_good);
}

// Slot 5 is started first, yet slot 0 is expected to be reported first, since games ending in one
// pass are reported by slot. The status line is left at the last one reported, slot 5.
TEST_F(WatchGames, GamesEndingInOnePassAreReportedInIndexOrder)
{
    launcher.options.play_then_quit = true;
    start(5, "exit 0\n");
    start(0, "exit 4\n").first_frame = true;
    start(3, "hang\n");
    wait_for_end(5);
    wait_for_end(0);
    const std::string log = look(20'000);
    const std::size_t main_game = log.find("Korvath 3 exited (4)");
    const std::size_t mod = log.find("Osric Mod exited (0)");
    ASSERT_NE(main_game, std::string::npos) << log;
    ASSERT_NE(mod, std::string::npos) << log;
    EXPECT_LT(main_game, mod);
    EXPECT_EQ(launcher.view.status, "Osric Mod closed.");
    // With slot 3 still running, play_then_quit does not end the run yet.
    EXPECT_FALSE(launcher.run_exit.quit);
    EXPECT_NE(launcher.running[3].process, nullptr);

    // The last game's end ends a run that was started to play.
    SDL_KillProcess(launcher.running[3].process, true);
    wait_for_end(3);
    EXPECT_THAT(look(21'000), HasSubstr("Korvath 1 exited (-9)"));
    EXPECT_TRUE(launcher.run_exit.quit);
}

} // namespace
