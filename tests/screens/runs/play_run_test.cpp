// PLAY in whole scripted runs of the built launcher, with copies of the test
// game as the games' programs.
#include "tests/support/file_text.h"
#include "tests/support/launcher_run.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class PlayRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp.path().empty());
        fs::create_directories(temp.path() / "write");
        fs::create_directories(temp.path() / "originals/kv3");
    }

    std::string at(const std::string& relative) const { return (temp.path() / relative).string(); }

    // The recorded calls of the program, once it has made `count` of them
    // (a started game may still be running when the launcher ends).
    std::vector<kv3test::GameCall> calls_of(const std::string& program, std::size_t count) const
    {
        std::vector<kv3test::GameCall> calls = kv3test::test_game_calls(program);
        for (int i = 0; i < 400 && calls.size() < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            calls = kv3test::test_game_calls(program);
        }
        return calls;
    }

    kv3test::TempFolder temp;
};

TEST_F(PlayRun, PlayShowsTheNotesConvertsTheMoviesAndStartsTheMainGame)
{
    const std::string program = at("bin/kv3");
    const std::string status = R"({"files": {"state": "ready", "where": ")" + at("originals/kv3") +
                               R"("}, "setup": 1, "play": 1, "notes": ["Read me first."], "notes_once": 1, )"
                               R"("first_run": {"pending": ["movies"]}})";
    kv3test::make_test_game(program,
                            "ask status\nstatus " + status +
                                "\nask setup first-run\ntouch movies-converted\n"
                                R"(setup {"done": true, "ok": true, "summary": "The movies are ready."})"
                                "\nask run\nexit 0\n",
                            "v1.0.3");
    // Its install known from an earlier run: the run opens on the main
    // screen, not on the notes.
    kv3test::write_file(at("write/kv3.cfg"), "install=" + at("originals/kv3") + "\n");
    const kv3test::LauncherOutcome result = kv3test::run_launcher_in(
        temp.path(), {},
        {{"KV3_LAUNCHER_MUTE", "1"},
         {"KV3_GAME_BIN", program},
         {"KV3_LAUNCHER_PRESS", "KORVATH 3"},
         {"KV3_LAUNCHER_GO", "1"},
         {"KV3_LAUNCHER_FRAMES", "20"},
         {"KV3_LAUNCHER_FRAMES_HOLD", "checks"}});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::string& log = result.out;
    EXPECT_THAT(log, HasSubstr("kv3: launcher: pressed KORVATH 3\n"));
    EXPECT_THAT(log, HasSubstr("kv3: launcher: note: Read me first.\n"));
    const std::size_t notes = log.find("kv3: launcher: Korvath 3's notes shown\n");
    const std::size_t movies = log.find("kv3: launcher: work: CONVERTING THE MOVIES\n");
    const std::size_t started = log.find("kv3launcher: started " + program + " ");
    ASSERT_NE(notes, std::string::npos) << log;
    ASSERT_NE(movies, std::string::npos) << log;
    ASSERT_NE(started, std::string::npos) << log;
    EXPECT_LT(notes, movies);
    EXPECT_LT(movies, started);
    EXPECT_TRUE(fs::exists(at("bin/movies-converted")));
    EXPECT_THAT(kv3test::read_file(at("write/kv3.cfg")), HasSubstr("kv3_notes=a46a2131\n"));

    const std::vector<kv3test::GameCall> calls = calls_of(program, 3);
    ASSERT_FALSE(calls.empty());
    const kv3test::GameCall& run = calls.back();
    ASSERT_EQ(run.ask, "run") << log;
    // The status covers the game's files: no folder is passed, only the
    // options and the ready file, in the launcher's private work folder.
    ASSERT_EQ(run.args.size(), 5u);
    EXPECT_EQ(run.args[0], program);
    EXPECT_EQ(run.args[1], "--write-dir");
    EXPECT_EQ(run.args[2], at("write"));
    EXPECT_EQ(run.args[3], "--ready-file");
    EXPECT_THAT(run.args[4], HasSubstr("/kv3launcher-"));
    EXPECT_THAT(run.args[4], HasSubstr("/kv3-ready-"));
    std::string command;
    for (const std::string& word : run.args) {
        command += (command.empty() ? "" : " ") + word;
    }
    EXPECT_THAT(log, HasSubstr("kv3launcher: started " + command + "\n"));
}

TEST_F(PlayRun, ACatalogGameWithoutAStatusIsCheckedThenStartedWithItsOwnLog)
{
    const std::string program = at("bin/osr");
    // Its first status ask, at start, gets no answer; the one PLAY makes does.
    kv3test::make_test_game(program,
                            "ask status #1\nexit 1\n"
                            "ask status\nstatus {\"files\": {\"state\": \"ready\"}}\n"
                            "ask run\nline Osric says hello\nexit 0\n");
    const kv3test::LauncherOutcome result = kv3test::run_launcher_in(
        temp.path(), {},
        {{"KV3_LAUNCHER_MUTE", "1"},
         {"KV3_OSR_BIN", program},
         {"KV3_LAUNCHER_PRESS", "OSTRAND"},
         {"KV3_LAUNCHER_FRAMES", "20"},
         {"KV3_LAUNCHER_FRAMES_HOLD", "checks"}});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::string& log = result.out;
    // The built-in catalog's name of the game.
    const std::size_t checking = log.find("kv3: launcher: Checking Ostrand Rewrought...\n");
    const std::size_t started =
        log.find("kv3: launcher: Ostrand Rewrought started, its output to " + at("write/osr-output.log") + "\n");
    ASSERT_NE(checking, std::string::npos) << log;
    ASSERT_NE(started, std::string::npos) << log;
    EXPECT_LT(checking, started);
    // The third call is the start; a status ask may follow once the game
    // has ended, as the launcher looks at a catalog game again then.
    const std::vector<kv3test::GameCall> calls = calls_of(program, 3);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[2].ask, "run");
    for (int i = 0; i < 400 && kv3test::read_file(at("write/osr-output.log")).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(kv3test::read_file(at("write/osr-output.log")), "Osric says hello\n");
}

} // namespace
