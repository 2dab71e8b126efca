// A started main game watched in whole scripted runs of the built launcher:
// the test game, as Korvath 3's program, takes the game's side of the
// ready-file protocol through the game's own writer of it, and the run log
// shows what the launcher made of it.
#include "tests/support/file_text.h"
#include "tests/support/launcher_run.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The number that follows `before` in the log's line that holds it, or -1.
double number_after(const std::string& log, const std::string& before)
{
    const std::size_t at = log.find(before);
    return at == std::string::npos ? -1 : std::strtod(log.c_str() + at + before.size(), nullptr);
}

int count_of(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class WatchRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp.path().empty());
        fs::create_directories(temp.path() / "write");
        fs::create_directories(temp.path() / "originals/kv3");
        // Its install known from an earlier run: the run opens on the main screen.
        kv3test::write_file(temp.path() / "write/kv3.cfg", "install=" + at("originals/kv3") + "\n");
    }

    std::string at(const std::string& relative) const { return (temp.path() / relative).string(); }

    // The launcher's run log, as it is written.
    std::string run_log() const { return at("stdout.txt"); }

    // Korvath 3's program answers that its files are set up and ready, and
    // runs `steps` when it is started; PLAY on its card is pressed, and the
    // run lasts while the game runs.
    kv3test::LauncherOutcome play(const std::string& steps)
    {
        const std::string status = R"({"files": {"state": "ready", "where": ")" + at("originals/kv3") +
                                   R"("}, "setup": 1, "play": 1})";
        kv3test::make_test_game(program, "ask status\nstatus " + status + "\nask run\n" + steps, "v1.0.3");
        return kv3test::run_launcher_in(temp.path(), {},
                                        {{"KV3_LAUNCHER_MUTE", "1"},
                                         {"KV3_GAME_BIN", program},
                                         {"KV3_LAUNCHER_PRESS", "KORVATH 3"},
                                         {"KV3_LAUNCHER_FRAMES", "20"},
                                         {"KV3_LAUNCHER_FRAMES_HOLD", "checks,running"}},
                                        {"/usr/bin/timeout", "120"});
    }

    // The ready file the launcher passed to the game's start.
    std::string ready_file() const
    {
        for (const kv3test::GameCall& call : kv3test::test_game_calls(program)) {
            for (std::size_t i = 1; call.ask == "run" && i < call.args.size(); ++i) {
                if (call.args[i - 1] == "--ready-file") {
                    return call.args[i];
                }
            }
        }
        return {};
    }

    kv3test::TempFolder temp;
    std::string program = at("bin/kv3");
};

TEST_F(WatchRun, TheGameSaysALineShowsItsFirstFrameASecondLaterAndCloses)
{
    const std::string says = "Loading the harbour district...";
    // Each step waits for the launcher to have seen the one before, so a
    // slow pass of the launcher cannot skip one.
    const kv3test::LauncherOutcome result = play("say " + says + "\n"
                                                 "await " + run_log() + " kv3launcher: the game says: " + says + "\n"
                                                 "sleep 1000\nready\n"
                                                 "await " + run_log() + " kv3launcher: the game's first frame \n"
                                                 "exit 0\n");
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    const std::string& log = result.out;
    const std::size_t started = log.find("kv3launcher: started " + program + " ");
    const std::size_t said = log.find("kv3launcher: the game says: " + says + "\n");
    const std::string first_frame = "kv3launcher: the game's first frame ";
    const std::size_t shown = log.find(first_frame);
    const std::size_t closed = log.find("kv3launcher: Korvath 3 exited (0) after ");
    ASSERT_NE(started, std::string::npos) << log;
    ASSERT_NE(said, std::string::npos) << log;
    ASSERT_NE(shown, std::string::npos) << log;
    ASSERT_NE(closed, std::string::npos) << log;
    EXPECT_LT(started, said);
    EXPECT_LT(said, shown);
    EXPECT_LT(shown, closed);
    EXPECT_EQ(count_of(log, "kv3launcher: the game says: "), 1) << log;
    EXPECT_NE(log.find(" ms after Korvath 3 was started: the launcher stays open\n", shown), std::string::npos) << log;
    EXPECT_GE(number_after(log, first_frame), 1000) << log;
    EXPECT_EQ(log.find("no first frame from the game"), std::string::npos) << log;
    // A clean close after the first frame offers nothing.
    EXPECT_EQ(log.find("its game files offered"), std::string::npos) << log;

    const std::string ready = ready_file();
    ASSERT_FALSE(ready.empty());
    EXPECT_FALSE(fs::exists(ready));
    EXPECT_FALSE(fs::exists(ready + ".status"));
}

TEST_F(WatchRun, AGameThatFailsBeforeItsFirstFrameShowsItsLogsLastLine)
{
    const std::string last = "The harbour's map is missing: HARBOUR.MAP";
    const kv3test::LauncherOutcome result =
        play("log Korvath 3 v1.0.3 starting\nsleep 2000\nlog " + last + "\nexit 1\n");
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    const std::string& log = result.out;
    const std::string exited = "kv3launcher: Korvath 3 exited (1) after ";
    ASSERT_NE(log.find(exited), std::string::npos) << log;
    EXPECT_GE(number_after(log, exited), 2.0) << log;
    EXPECT_NE(log.find("kv3: launcher: status line: Korvath 3 stopped at its start: " + last + "\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("kv3launcher: the game's first frame "), std::string::npos) << log;
    // Its status covers its setup and the main screen shows: its files are
    // offered, and the status line keeps the log's line.
    const std::size_t offered = log.find("kv3: launcher: Korvath 3 failed ");
    ASSERT_NE(offered, std::string::npos) << log;
    EXPECT_LT(offered, log.find("kv3: launcher: status line: "));
    EXPECT_NE(log.find(" s after its start: its game files offered\n", offered), std::string::npos) << log;
    EXPECT_EQ(kv3test::read_file(at("write/kv3.log")), "Korvath 3 v1.0.3 starting\n" + last + "\n");

    const std::string ready = ready_file();
    ASSERT_FALSE(ready.empty());
    EXPECT_FALSE(fs::exists(ready));
    EXPECT_FALSE(fs::exists(ready + ".status"));
}

} // namespace
