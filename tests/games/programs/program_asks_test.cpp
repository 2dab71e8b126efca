/*
 * Checks how the launcher asks a game program for its status, runs its setup search and runs its
 * update, using script-driven test programs written into a temporary folder. Each test builds a
 * script with make_test_game and calls one of ask_status, kit_setup or ask_update. It then
 * compares the result, the reason or message, the captured stdout log, and the command lines that
 * test_game_calls recorded for that program. The closing flag is process-wide state: SetUp clears
 * it, and the one test that raises it clears it again afterwards.
 */
#include "games/programs/program_asks.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "games/programs/program_files.h"
#include "net/closing.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;
using Strings = std::vector<std::string>;

// A complete kit-1 status reporting version 1.0.0, reused wherever a case needs one valid object
// in the output.
const std::string a_status = R"({"kit": 1, "game": "kv3", "version": "1.0.0", "files": {"state": "ready"}})";

// Each test gets a fresh temporary folder, so recorded calls and written programs from one test
// never reach another.
class ProgramAsks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder must exist, because every program and helper file below is placed inside it.
        ASSERT_FALSE(temp.path().empty());
        // Cleared first so that a flag left raised by an earlier test cannot make every ask here
        // stop at once.
        sdlfe::set_closing(false);
        ASSERT_TRUE(kv3test::publish_builtin_games());
    }

    // The name parameter lets a test put several programs in one folder; calls are read back per
    // program path, so distinct names keep each case's calls apart.
    fs::path game(const std::string& script, const std::string& name = "game")
    {
        const fs::path program = temp.path() / name;
        kv3test::make_test_game(program, script);
        return program;
    }

    kv3test::TempFolder temp;
};

// The status object is picked out of free-form output. For example, with two complete objects the
// later one wins and gives version "2". With an unterminated last object the text from the first
// "{" to the last "}" is read and gives "5".
TEST_F(ProgramAsks, StatusFoundInTheOutput)
{
    struct Case {
        const char* name;
        std::string steps;
        std::string version;
        std::string note;
    };
    const std::vector<Case> cases = {
        {"among other lines", "line warning: {not json\nstatus " + a_status + "\nline done, }\n", "1.0.0", ""},
        {"the later of two objects",
         "line {\"kit\": 1, \"version\": \"1\"}\nline {\"kit\": 1, \"version\": \"2\"} and more\n", "2", ""},
        {"braces and escaped quotes inside strings",
         R"(line {"kit": 1, "version": "3", "note": "a } \" { b"}} trailing })", "3", "a } \" { b"},
        {"an object split over lines", "line {\"kit\": 1,\nline \"version\": \"4\"}\n", "4", ""},
        {"without a closing brace after the last kit: first { to last }",
         "line {\"kit\": 1, \"version\": \"5\"}\nline {\"kit\": 1, \"version\": \"6\"\n", "5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path program = game("ask status\n" + c.steps);
        orvex::GameStatus status;
        // Preset so the check below shows that the value was really overwritten rather than left
        // at a default.
        status.version = "before";
        std::string reason = "untouched";
        const bool read = sdlfe::games::ask_status(program.string(), status, {}, 10, &reason);
        ASSERT_TRUE(read) << reason;
        EXPECT_EQ(status.version, c.version);
        EXPECT_EQ(status.note, c.note);
        // A successful ask leaves the reason string exactly as the caller set it.
        EXPECT_EQ(reason, "untouched");
    }
}

// Each refusal sets a reason and leaves the status untouched. The quoted text is the first output
// line with "\r" dropped, or "nothing printed" when that line is empty. A 200-character line is
// cut to 160 characters followed by "...".
TEST_F(ProgramAsks, StatusRefusalReasons)
{
    // Long enough to trigger the cut to 160 characters in the signal case.
    const std::string long_line(200, 'w');
    struct Case {
        const char* name;
        std::string steps;
        int seconds;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"exit 0 with nothing printed", "exit 0\n", 10, "no status in its answer: nothing printed"},
        {"a line end first", "line \nline {\n", 10, "no status in its answer: nothing printed"},
        {"no braces", "line hello\r\nline more\n", 10, "no status in its answer: hello"},
        {"a brace only after the last closing one", "line } then {\n", 10, "no status in its answer: } then {"},
        {"a non-zero exit after a valid object", "line " + a_status + "\nexit 3\n", 10, "it exited 3: " + a_status},
        {"ended by a signal", "line " + long_line + "\nsignal 9\n", 10,
         "it exited -9: " + long_line.substr(0, 160) + "..."},
        {"a newer kit", "line {\"kit\": 2, \"version\": \"9\"}\n", 10,
         "its status could not be read (a newer kit (2))"},
        {"braces without a kit", "line {\"game\": \"x\"}\n", 10, "its status could not be read (no \"kit\")"},
        {"a broken object", "line {\"kit\": 1, \"version\" 2}\n", 10,
         "its status could not be read (':' expected at 21)"},
        {"no answer in time", "line {\"kit\": 1}\nhang\n", 1, "no answer in 1 s: stopped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path program = game("ask status\n" + c.steps);
        orvex::GameStatus status;
        status.version = "before";
        std::string reason;
        EXPECT_FALSE(sdlfe::games::ask_status(program.string(), status, {}, c.seconds, &reason));
        EXPECT_EQ(reason, c.reason);
        // A failed ask must not partly fill the status.
        EXPECT_EQ(status.version, "before");
    }

    std::string reason;
    orvex::GameStatus status;
    // An empty path is refused before anything is started.
    EXPECT_FALSE(sdlfe::games::ask_status("", status, {}, 10, &reason));
    EXPECT_EQ(reason, "no program");
    EXPECT_FALSE(sdlfe::games::ask_status((temp.path() / "none").string(), status, {}, 10, &reason));
    EXPECT_THAT(reason, ::testing::StartsWith("it did not start ("));
    // Passing no reason pointer is allowed and still reports failure.
    EXPECT_FALSE(sdlfe::games::ask_status((temp.path() / "none").string(), status, {}, 10)) << "no reason asked";
}

TEST_F(ProgramAsks, StatusAsksWithTheGamesArguments)
{
    // A copy with a version stamp appended still runs.
    const fs::path program = temp.path() / "stamped";
    // The third argument appends a version stamp to the program; program_stamp reads it back, and
    // the ask must still run the stamped copy.
    kv3test::make_test_game(program, "ask status\nstatus " + a_status + "\n", "1.4.2");
    EXPECT_EQ(sdlfe::games::program_stamp(program.string()), "1.4.2");
    orvex::GameStatus status;
    ASSERT_TRUE(sdlfe::games::ask_status(program.string(), status, {"--write-dir", "/w d"}, 10));
    const auto calls = kv3test::test_game_calls(program);
    ASSERT_EQ(calls.size(), 1u);
    // The program path comes first, then --status, then the game's own arguments unchanged,
    // including the one with a space.
    EXPECT_EQ(calls[0].args, (Strings{program.string(), "--status", "--write-dir", "/w d"}));
    // Nothing was written to the program's input, which the test takes as its standard input being
    // closed.
    EXPECT_TRUE(calls[0].input.empty()) << "its standard input is closed";
}

// Raising the closing flag from another thread after 300 ms must end a 60-second ask early. The
// reason still names the 60-second limit.
TEST_F(ProgramAsks, StatusAskStopsWhenTheLauncherCloses)
{
    const fs::path program = game("ask status\nhang\n");
    std::thread closer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sdlfe::set_closing(true);
    });
    const auto start = Clock::now();
    orvex::GameStatus status;
    std::string reason;
    EXPECT_FALSE(sdlfe::games::ask_status(program.string(), status, {}, 60, &reason));
    // Joined before the flag is cleared, so the thread cannot raise it again after the reset and
    // stop later tests.
    closer.join();
    sdlfe::set_closing(false);
    EXPECT_EQ(reason, "no answer in 60 s: stopped");
    // Well under the 60-second limit, which shows the ask stopped because of the flag and not the
    // timeout.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 10);
}

// Collects everything one kit_setup run produced: whether it answered, the final answer, every
// message passed on, the stages keep_going saw, and what it printed.
struct SetupRun {
    bool answered = false;
    orvex::SetupMessage answer;
    std::vector<orvex::SetupMessage> passed;
    std::vector<std::string> seen_stages;  // what keep_going saw
    std::string log;
};

// Runs kit_setup with fixed arguments and captures stdout around the call only. keep_going returns
// false once the latest stage equals stop_at_stage, which is how the cancel cases request
// cancellation; an empty stop_at_stage never cancels.
SetupRun setup(const fs::path& program, int seconds, const std::string& stop_at_stage = "")
{
    SetupRun out;
    // Preset so tests can tell whether kit_setup wrote a summary.
    out.answer.summary = "before";
    ::testing::internal::CaptureStdout();
    out.answered = sdlfe::games::kit_setup(
        program.string(), {"--look", "/a place"}, seconds,
        [&](const orvex::SetupMessage& latest) {
            out.seen_stages.push_back(latest.stage);
            return stop_at_stage.empty() || latest.stage != stop_at_stage;
        },
        out.answer, [&](const orvex::SetupMessage& message) { out.passed.push_back(message); });
    out.log = ::testing::internal::GetCapturedStdout();
    return out;
}

TEST_F(ProgramAsks, SetupAnswers)
{
    // The long message is 65000 characters and arrives whole, while the 70000-byte message in the
    // script is not passed on. So the four passed messages are: Looking, the copy, the long one,
    // and the one after the answer. Lines that are not JSON, or that lack "done", are also
    // skipped.
    const std::string long_message(65000, 'm');
    const fs::path program = game("ask setup look\n"
                                  "sleep 100\n"
                                  "setup {\"done\": false, \"at\": 500000, \"stage\": \"Looking\"}\n"
                                  "line not a message\n"
                                  "line {\"copy\": \"no done: passed over\"}\n"
                                  "setup {\"done\": false, \"copy\": \"/c\", \"in_use\": true}\n"
                                  "text {\"done\": false, \"stage\": \"cut\", \"message\": \"\n"
                                  "bytes 70000 x\n"
                                  "line \"}\n"
                                  "setup {\"done\": false, \"stage\": \"long\", \"message\": \"" +
                                  long_message +
                                  "\"}\n"
                                  "setup {\"done\": true, \"ok\": true, \"where\": \"/w\", \"summary\": \"Found\"}\n"
                                  "setup {\"done\": false, \"stage\": \"after the answer\"}\n"
                                  "exit 2\n");
    const SetupRun got = setup(program, 0);
    // The done line counts as the answer even though the script then exits 2.
    EXPECT_TRUE(got.answered) << "a done line answers, whatever the exit";
    EXPECT_TRUE(got.answer.done && got.answer.ok);
    EXPECT_EQ(got.answer.where, "/w");
    EXPECT_EQ(got.answer.summary, "Found");
    ASSERT_EQ(got.passed.size(), 4u);
    EXPECT_EQ(got.passed[0].stage, "Looking");
    // A reported "at" of 500000 arrives as a fraction of 0.5.
    EXPECT_DOUBLE_EQ(got.passed[0].fraction, 0.5);
    EXPECT_EQ(got.passed[1].copy, "/c");
    EXPECT_EQ(got.passed[2].message, long_message) << "a line under the cap arrives whole";
    // Messages that come after the done answer are still passed on.
    EXPECT_EQ(got.passed[3].stage, "after the answer");
    ASSERT_FALSE(got.seen_stages.empty());
    EXPECT_EQ(got.seen_stages.front(), "") << "an empty message before the first line";
    // A run that answers logs nothing.
    EXPECT_EQ(got.log, "");
    const auto calls = kv3test::test_game_calls(program);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (Strings{program.string(), "--setup", "--look", "/a place"}));
}

// Each ending without a usable answer gets its own summary and log line. The exit code is logged
// in decimal and as eight hex digits, so a signal 15 appears as -15 (0xfffffff1). When cancelled,
// the summary is "Stopped." unless the program sends its own done line, which then counts as the
// answer.
TEST_F(ProgramAsks, SetupWithoutAnAnswer)
{
    struct Case {
        const char* name;
        std::string steps;
        int seconds;
        std::string stop_at;
        bool answered;
        bool cancelled;
        std::string summary;
        std::string log;
    };
    const std::vector<Case> cases = {
        {"closed with an error", "exit 3\n", 0, "", false, false,
         "Its setup closed with an error; see kv3launcher.log.", "ended without an answer, exit 3 (0x00000003)"},
        {"ended with 0 and nothing", "exit 0\n", 0, "", false, false,
         "Its setup stopped unexpectedly; see kv3launcher.log.", "ended without an answer, exit 0 (0x00000000)"},
        {"ended by a signal", "signal 15\n", 0, "", false, false,
         "Its setup stopped unexpectedly; see kv3launcher.log.", "ended without an answer, exit -15 (0xfffffff1)"},
        {"no answer in time", "hang\n", 1, "", false, false, "Its setup did not answer.", ""},
        {"cancelled", "setup {\"done\": false, \"stage\": \"s\"}\nhang\non-cancel\nexit 0\n", 0, "s", false, true,
         "Stopped.", ""},
        {"cancelled, a done line first",
         "setup {\"done\": false, \"stage\": \"s\"}\nhang\non-cancel\n"
         "setup {\"done\": true, \"ok\": false, \"cancelled\": true, \"summary\": \"It stopped.\"}\nexit 1\n",
         0, "s", true, true, "It stopped.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path program = game("ask setup look\n" + c.steps);
        const SetupRun got = setup(program, c.seconds, c.stop_at);
        EXPECT_EQ(got.answered, c.answered);
        EXPECT_EQ(got.answer.cancelled, c.cancelled);
        EXPECT_EQ(got.answer.summary, c.summary);
        // An empty expected log means nothing may be printed; otherwise exactly one prefixed line
        // naming the program is expected.
        if (c.log.empty()) {
            EXPECT_EQ(got.log, "");
        } else {
            EXPECT_EQ(got.log, "kv3: launcher: games: " + program.string() + " " + c.log + "\n");
        }
    }

    // A missing program is not an answer; its summary starts "It did not start: " and ends with a
    // period.
    const SetupRun none = setup(temp.path() / "none", 0);
    EXPECT_FALSE(none.answered);
    EXPECT_THAT(none.answer.summary, ::testing::StartsWith("It did not start: "));
    EXPECT_THAT(none.answer.summary, ::testing::EndsWith("."));
}

// Collects one ask_update run: its Done result, every progress pair reported, the captured log,
// and the elapsed time the waiting tests check against.
struct UpdateRun {
    sdlfe::games::Done done;
    std::vector<std::pair<double, std::string>> progress;
    std::string log;
    double seconds = 0;
};

// `stop` tells from the progress so far whether to cancel.
UpdateRun update(const fs::path& program, int wait_seconds,
                 const std::function<bool(double, const std::string&)>& stop = {})
{
    UpdateRun out;
    const auto start = Clock::now();
    ::testing::internal::CaptureStdout();
    // Game index 0 and the target tag are fixed. The callback records each report and returns true
    // to keep going unless stop asks to cancel.
    out.done = sdlfe::games::ask_update(program.string(), 0, "kv3-v2.0.0", {"--write-dir", "/w"},
                                        [&](double fraction, const std::string& words) {
                                            out.progress.emplace_back(fraction, words);
                                            return !stop || !stop(fraction, words);
                                        },
                                        wait_seconds);
    out.log = ::testing::internal::GetCapturedStdout();
    out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return out;
}

// A program that finishes the update itself gives ok, its own path in done.program, and a message
// naming the game and the version it reported.
TEST_F(ProgramAsks, UpdateByItself)
{
    const fs::path program = game("ask update\n"
                                  "sleep 100\n"
                                  "update {\"done\": false, \"step\": \"copy\", \"fraction\": 0.5, \"words\": \"Copying\"}\n"
                                  "sleep 100\n"
                                  "update {\"done\": true, \"ok\": true, \"version\": \"2.0.0\"}\n");
    const UpdateRun got = update(program, 5);
    EXPECT_TRUE(got.done.ok);
    EXPECT_FALSE(got.done.canceled);
    EXPECT_EQ(got.done.program, program.string());
    EXPECT_EQ(got.done.game, 0);
    EXPECT_EQ(got.done.message, "Korvath 3 is updated to 2.0.0.");
    ASSERT_FALSE(got.progress.empty());
    // The first progress report, at 0.0, is the launcher's own start notice and comes before
    // anything the program prints.
    EXPECT_EQ(got.progress.front(), std::make_pair(0.0, std::string("Starting the update")));
    EXPECT_NE(std::find(got.progress.begin(), got.progress.end(), std::make_pair(0.5, std::string("Copying"))),
              got.progress.end());
    // The log holds the command line without the game's arguments, then the result line.
    EXPECT_EQ(got.log, "kv3: launcher: games: " + program.string() + " --update --to kv3-v2.0.0\n"
                       "kv3: launcher: games: Korvath 3 updated itself to 2.0.0\n");
    const auto calls = kv3test::test_game_calls(program);
    ASSERT_EQ(calls.size(), 1u);
    // The target follows --to, then the game's arguments in order.
    EXPECT_EQ(calls[0].args, (Strings{program.string(), "--update", "--to", "kv3-v2.0.0", "--write-dir", "/w"}));
}

// Every outcome here fails, and a failed update leaves done.program empty. The program's "why"
// becomes the message. With no reason the message is generic. An exit without a done line also
// points to the log file.
TEST_F(ProgramAsks, UpdateOutcomes)
{
    struct Case {
        const char* name;
        std::string steps;
        bool cancel_at_once;
        bool canceled;
        std::string message;
        std::string log;  // a piece of the log
    };
    const std::vector<Case> cases = {
        {"the program cancelled", "update {\"done\": true, \"cancelled\": true}\n", false, true, "Canceled.", ""},
        {"failed with a reason", "update {\"done\": true, \"ok\": false, \"why\": \"No room.\"}\n", false, false,
         "No room.", ""},
        {"failed without a reason", "update {\"done\": true}\n", false, false, "The update did not finish.", ""},
        {"no answer", "update {\"done\": false, \"step\": \"s\"}\nexit 2\n", false, false,
         "The update did not finish; see kv3launcher.log.", "--update ended without an answer, exit 2 (0x00000002)"},
        {"cancelled by the player", "hang\non-cancel\nexit 0\n", true, true, "Canceled.",
         "--update ended without an answer, exit 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UpdateRun got = update(game("ask update\n" + c.steps), 5,
                                     [&](double, const std::string&) { return c.cancel_at_once; });
        EXPECT_FALSE(got.done.ok);
        EXPECT_EQ(got.done.canceled, c.canceled);
        EXPECT_EQ(got.done.message, c.message);
        EXPECT_EQ(got.done.program, "");
        // HasSubstr with an empty piece always matches, so cases without log text skip this check.
        EXPECT_THAT(got.log, HasSubstr(c.log));
    }
    const UpdateRun none = update(temp.path() / "none", 5);
    EXPECT_EQ(none.done.message, "Korvath 3 did not start, so it was not updated.");
    EXPECT_THAT(none.log, HasSubstr("none did not start: "));
}

// The update is handed to a helper, whose presence is stood for by a file. Status is asked only
// after a thread removes that file at 1200 ms, and version 2.0.0 in that status counts as success.
TEST_F(ProgramAsks, UpdateHandedToAHelperThatGoesAway)
{
    const fs::path helper = temp.path() / "helper";
    kv3test::write_file(helper, "running");
    const fs::path program = game("ask update\n"
                                  "update {\"done\": true, \"ok\": true, \"pending\": \"setup\", \"helper\": \"" +
                                  helper.string() +
                                  "\"}\n"
                                  "ask status\n"
                                  "status {\"version\": \"2.0.0\"}\n");
    std::thread helper_ends([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        fs::remove(helper);
    });
    const UpdateRun got = update(program, 20);
    helper_ends.join();
    EXPECT_TRUE(got.done.ok) << got.log;
    EXPECT_EQ(got.done.message, "Korvath 3 is updated to 2.0.0.");
    EXPECT_EQ(got.done.program, program.string());
    // At least 1.1 s shows that no status was asked while the helper file still existed.
    EXPECT_GE(got.seconds, 1.1) << "nothing is asked while the helper is there";
    EXPECT_THAT(got.log, HasSubstr("Korvath 3 handed its update to its setup; waiting for " + helper.string() + "\n"));
    EXPECT_THAT(got.log, HasSubstr("Korvath 3 is 2.0.0 now (setup)\n"));
    // The last progress report, at 1.0, is the launcher's finishing notice after the status
    // confirmed the version.
    EXPECT_EQ(got.progress.back(), std::make_pair(1.0, std::string("Finishing the update")));
    const auto calls = kv3test::test_game_calls(program);
    ASSERT_EQ(calls.size(), 2u);
    // The follow-up ask is a plain --status call with the game's arguments; it is the second call
    // after the --update one.
    EXPECT_EQ(calls[1].args, (Strings{program.string(), "--status", "--write-dir", "/w"}));
}

// Waiting after a handed-over update can end in several ways. The helper stays past the wait. The
// status never shows the new version. The version appears on a later ask. The status carries a
// failure. The helper is already gone. No status comes at all. Or the player stops waiting.
TEST_F(ProgramAsks, UpdateWaitsEnd)
{
    const fs::path helper = temp.path() / "stays";
    kv3test::write_file(helper, "running");
    // Left unclosed so each case can append a helper field or nothing, and then its own closing
    // brace.
    const std::string handed = "ask update\nupdate {\"done\": true, \"ok\": true, \"pending\": \"its helper\"";
    struct Case {
        const char* name;
        std::string script;
        int wait_seconds;
        bool stop_waiting;
        bool ok;
        bool canceled;
        std::string message;
        std::string log;
        std::size_t status_asks_at_least;
    };
    const std::vector<Case> cases = {
        {"a helper that stays", handed + ", \"helper\": \"" + helper.string() + "\"}\n", 2, false, false, false,
         "The update did not finish.",
         "Korvath 3: its update did not finish in 2 s (its helper " + helper.string() + " still there)\n", 0},
        {"a status that never shows the version", handed + "}\nask status\nstatus {\"version\": \"1.0.0\"}\n", 3, false,
         false, false, "The update did not finish.",
         "Korvath 3 handed its update to its its helper; waiting (asking its status)\n"
         "kv3: launcher: games: Korvath 3: its update did not finish in 3 s (its status never showed it)\n",
         2},
        {"the version on the second ask",
         handed + "}\nask status #1\nstatus {\"version\": \"1.0.0\"}\nask status\nstatus {\"version\": \"2.0\"}\n", 20,
         false, true, false, "Korvath 3 is updated to 2.0.0.", "Korvath 3 is 2.0 now (its helper)\n", 2},
        {"a failure in the status",
         handed + "}\nask status\nstatus {\"version\": \"1.0.0\", \"update_failed\": \"The disk is full.\"}\n", 20,
         false, false, false, "The disk is full.", "Korvath 3's update did not finish: The disk is full.\n", 1},
        {"a status without a failure text", handed + ", \"helper\": \"" + (temp.path() / "gone").string() +
                                                "\"}\nask status\nstatus {\"version\": \"1.5\"}\n",
         20, false, false, false, "The update did not finish.", "Korvath 3's update did not finish: still 1.5\n", 1},
        {"no status after the helper", handed + ", \"helper\": \"" + (temp.path() / "gone").string() +
                                           "\"}\nask status\nexit 1\n",
         20, false, false, false, "The update did not finish.",
         "Korvath 3's update did not finish: no status after it\n", 1},
        {"the player stops waiting", handed + "}\n", 20, true, false, true,
         "The update goes on by itself; look again in a moment.",
         "Korvath 3: stopped waiting for its update\n", 0},
    };
    // Numbers each case's program, so every case's recorded calls stay separate within the shared
    // folder.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path program = game(c.script, "game" + std::to_string(++n));
        const UpdateRun got = update(program, c.wait_seconds, [&](double, const std::string& words) {
            // Returning true cancels, and only the player-stops-waiting case does so, at the
            // finishing notice that marks the wait.
            return c.stop_waiting && words == "Finishing the update";
        });
        EXPECT_EQ(got.done.ok, c.ok);
        EXPECT_EQ(got.done.canceled, c.canceled);
        EXPECT_EQ(got.done.message, c.message);
        // A successful wait fills done.program; every other outcome leaves it empty.
        EXPECT_EQ(got.done.program, c.ok ? program.string() : "");
        EXPECT_THAT(got.log, HasSubstr(c.log));
        // Each ending must come within the wait limit plus 6 s.
        EXPECT_LT(got.seconds, c.wait_seconds + 6);
        const auto calls = kv3test::test_game_calls(program);
        ASSERT_FALSE(calls.empty());
        // The first call is the update itself, so the rest are status asks.
        EXPECT_GE(calls.size() - 1, c.status_asks_at_least);
        if (c.status_asks_at_least == 0) {
            EXPECT_EQ(calls.size(), 1u) << "no status is asked";
        }
    }
}

} // namespace
