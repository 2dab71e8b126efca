#include "games/programs/run_helper.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_stdinc.h>

#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class RunHelper : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(temp.path().empty()); }

    // A test game with this script for "--setup look".
    fs::path game(const std::string& steps)
    {
        const fs::path program = temp.path() / "game";
        kv3test::make_test_game(program, "ask setup look\n" + steps);
        return program;
    }

    struct Run {
        bool started = false;
        sdlfe::games::RunFlags flags;
        std::vector<std::string> lines;  // the first 100, then only the last
        long long line_count = 0;
        int keep_going_calls = 0;
        double seconds = 0;
    };

    // Runs the game; keep_going answers false once `stop_after` lines came
    // (never for -1).
    // A slow reader (slow_lines) lets a flood fill the pipe faster than it
    // is read, as a line handler with real work to do would.
    Run run(const fs::path& program, int seconds, int stop_after = -1, bool slow_lines = false)
    {
        Run out;
        const auto start = Clock::now();
        out.started = sdlfe::games::run_helper(
            program.string(), {"--setup", "--look", "/some where"}, seconds,
            [&](const std::string& line) {
                ++out.line_count;
                if (slow_lines && out.line_count % 256 == 0) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
                if (out.lines.size() == 100) {
                    out.lines.pop_back();
                }
                out.lines.push_back(line);
            },
            [&] {
                ++out.keep_going_calls;
                return stop_after < 0 || out.line_count < stop_after;
            },
            out.flags);
        out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return out;
    }

    kv3test::TempFolder temp;
};

TEST_F(RunHelper, LinesAsTheProgramEndsThem)
{
    const fs::path program = game("line first\n"
                                  "line a\rb\n"
                                  "bytes 70000 y\n"
                                  "line \n"
                                  "bytes 65536 z\n"
                                  "line \n"
                                  "line after\n"
                                  "text no newline at the end\n");
    const Run got = run(program, 10);
    ASSERT_TRUE(got.started);
    ASSERT_EQ(got.lines.size(), 5u);
    EXPECT_EQ(got.lines[0], "first");
    EXPECT_EQ(got.lines[1], "a\rb") << "a carriage return is kept";
    EXPECT_EQ(got.lines[2], std::string(65536, 'y')) << "a longer line is cut, never split";
    EXPECT_EQ(got.lines[3], std::string(65536, 'z'));
    EXPECT_EQ(got.lines[4], "after");
    EXPECT_EQ(got.flags.exit_code, 0);
    EXPECT_FALSE(got.flags.cancelled);
    EXPECT_FALSE(got.flags.killed);
}

TEST_F(RunHelper, EndsAndTheirFlags)
{
    struct Case {
        const char* name;
        std::string steps;
        int seconds;
        int exit_code;
        bool killed;
        double at_most_seconds;
    };
    const std::vector<Case> cases = {
        {"exit code", "line x\nexit 3\n", 10, 3, false, 5},
        {"ended by a signal", "signal 15\n", 10, -SIGTERM, false, 5},
        {"no limit waits for the end", "sleep 1200\nexit 4\n", 0, 4, false, 6},
        {"killed at its time", "hang\n", 1, -SIGKILL, true, 4},
        {"a negative limit is already past", "hang\n", -5, -SIGKILL, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Run got = run(game(c.steps), c.seconds);
        ASSERT_TRUE(got.started);
        EXPECT_EQ(got.flags.exit_code, c.exit_code);
        EXPECT_EQ(got.flags.killed, c.killed);
        EXPECT_FALSE(got.flags.cancelled);
        EXPECT_LT(got.seconds, c.at_most_seconds);
    }
}

TEST_F(RunHelper, ArgumentsAndEnvironmentReachTheProgram)
{
    // Children inherit SDL's copy of the environment, taken when a first
    // child of this test program started: the variable goes into both.
    setenv("KV3_TEST_INHERITED", "yes", 1);
    SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "KV3_TEST_INHERITED", "yes", true);
    const fs::path program = game("exit 0\n");
    run(program, 10);
    unsetenv("KV3_TEST_INHERITED");
    SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "KV3_TEST_INHERITED");
    const auto calls = kv3test::test_game_calls(program);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].ask, "setup look");
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{program.string(), "--setup", "--look", "/some where"}));
    EXPECT_NE(std::find(calls[0].env.begin(), calls[0].env.end(), "KV3_TEST_INHERITED=yes"), calls[0].env.end());
}

TEST_F(RunHelper, NotStarted)
{
    for (const std::string& program : std::vector<std::string>{"", (temp.path() / "no such program").string()}) {
        SCOPED_TRACE(program);
        sdlfe::games::RunFlags flags{true, true, 77};
        SDL_ClearError();
        int asked = 0;
        EXPECT_FALSE(sdlfe::games::run_helper(program, {}, 5, {}, [&] { return ++asked > 0; }, flags));
        EXPECT_TRUE(flags.cancelled && flags.killed && flags.exit_code == 77) << "the flags are left alone";
        EXPECT_EQ(asked, 0);
        EXPECT_STRNE(SDL_GetError(), "");
    }
}

TEST_F(RunHelper, CancelIsSentOnceAndHonoured)
{
    const fs::path program = game("line one\n"
                                  "line two\n"
                                  "hang\n"
                                  "on-cancel\n"
                                  "sleep 300\n"
                                  "line stopping\n"
                                  "exit 0\n");
    const Run got = run(program, 0, 1);
    ASSERT_TRUE(got.started);
    EXPECT_TRUE(got.flags.cancelled);
    EXPECT_FALSE(got.flags.killed);
    EXPECT_EQ(got.flags.exit_code, 0);
    EXPECT_EQ(got.lines.back(), "stopping");
    EXPECT_GT(got.keep_going_calls, 3) << "the test is asked on every pass, also after the cancel";
    EXPECT_LT(got.seconds, 10);
    const auto calls = kv3test::test_game_calls(program);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].input, std::vector<std::string>{"cancel"});
}

// A program that prints without end: each look reads a bounded share, so
// the deadline and the cancel are still seen.
TEST_F(RunHelper, FloodStoppedAtItsTimeAndByCancel)
{
    const Run timed = run(game("flood 0\n"), 2, -1, true);
    ASSERT_TRUE(timed.started);
    EXPECT_TRUE(timed.flags.killed);
    EXPECT_FALSE(timed.flags.cancelled);
    EXPECT_EQ(timed.flags.exit_code, -SIGKILL);
    EXPECT_GT(timed.line_count, 1000);
    EXPECT_LT(timed.seconds, 6);

    const Run cancelled = run(game("flood 0\n"
                                   "on-cancel\n"
                                   "exit 5\n"),
                              0, 1000, true);
    ASSERT_TRUE(cancelled.started);
    EXPECT_TRUE(cancelled.flags.cancelled);
    EXPECT_FALSE(cancelled.flags.killed);
    EXPECT_EQ(cancelled.flags.exit_code, 5);
    EXPECT_GE(cancelled.line_count, 1000);
    EXPECT_LT(cancelled.seconds, 10);
}

// A program that closed its input is cancelled: the write meets a pipe
// without a reader, on the main thread and on another one. SDL's process
// creation happens to ignore SIGPIPE for the whole process; the signal is put
// back to its default right before the write, so the runner must guard the
// write itself. It goes on, and the program ends by itself.
TEST_F(RunHelper, CancelToAClosedInput)
{
    const fs::path program = game("close-input\n"
                                  "line closed\n"
                                  "sleep 800\n"
                                  "exit 6\n");
    void (*const before)(int) = std::signal(SIGPIPE, SIG_DFL);
    const auto cancel = [&](sdlfe::games::RunFlags& flags) {
        bool closed = false;
        return sdlfe::games::run_helper(
            program.string(), {"--setup", "--look", "x"}, 0,
            [&](const std::string& line) { closed = closed || line == "closed"; },
            [&] {
                std::signal(SIGPIPE, SIG_DFL);
                return !closed;
            },
            flags);
    };
    sdlfe::games::RunFlags here;
    sdlfe::games::RunFlags there;
    EXPECT_TRUE(cancel(here));
    std::thread other([&] { EXPECT_TRUE(cancel(there)); });
    other.join();
    std::signal(SIGPIPE, before);
    for (const sdlfe::games::RunFlags& flags : {here, there}) {
        EXPECT_TRUE(flags.cancelled);
        EXPECT_FALSE(flags.killed);
        EXPECT_EQ(flags.exit_code, 6);
    }
    for (const auto& call : kv3test::test_game_calls(program)) {
        EXPECT_TRUE(call.input.empty());
    }
}

// An ignored "cancel": the program is killed when the grace is over, and the
// grace replaces the sooner time limit. The grace is shortened to 4 s; the
// cancel goes at the first look, whether or not the program has started, so
// a slow start on a loaded machine changes nothing.
TEST_F(RunHelper, IgnoredCancelIsKilledAfterTheGrace)
{
    EXPECT_EQ(sdlfe::games::cancel_grace_ms.load(), 30000) << "the grace a player's run gets";
    struct Grace {
        Grace() { sdlfe::games::cancel_grace_ms = 4000; }
        ~Grace() { sdlfe::games::cancel_grace_ms = 30000; }
    } shorter;
    const fs::path program = game("line one\n"
                                  "hang\n");
    const Run got = run(program, 1, 0);
    ASSERT_TRUE(got.started);
    EXPECT_TRUE(got.flags.cancelled);
    EXPECT_TRUE(got.flags.killed);
    EXPECT_EQ(got.flags.exit_code, -SIGKILL);
    EXPECT_GE(got.seconds, 3.9) << "the cancel's grace replaces the sooner time limit";
    EXPECT_LT(got.seconds, 60) << "only a hang takes this long";
    const auto calls = kv3test::test_game_calls(program);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].input, std::vector<std::string>{"cancel"});
}

// What the program writes on its standard error reaches the launcher's (the
// run log) only so far: 256 KiB as they come, then the last 16 KiB after a
// line with the bytes left out.
TEST_F(RunHelper, ItsErrorOutputReachesTheLogWithinBounds)
{
    const std::size_t head = 256 << 10;
    const std::size_t tail = 16 << 10;
    const std::string last = "the last words\n";
    struct Case {
        const char* name;
        std::size_t bytes;  // before the last words
    };
    const Case cases[] = {
        {"a little", 1000},
        {"the head whole", head - last.size()},
        {"head and tail whole", head + tail - last.size()},
        {"one byte more", head + tail - last.size() + 1},
        {"a flood", std::size_t{4} << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path program =
            game("errors " + std::to_string(c.bytes) + "\nerror-line the last words\nline done\n");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const Run got = run(program, 60);
        const std::string errors = testing::internal::GetCapturedStderr();
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(got.started);
        EXPECT_EQ(got.lines, std::vector<std::string>{"done"});

        const std::size_t total = c.bytes + last.size();
        const std::size_t left_out = total > head + tail ? total - head - tail : 0;
        EXPECT_EQ(errors.size(), total - left_out + (left_out > 0 ? std::string("\n[ bytes of output left out]\n").size() +
                                                                     std::to_string(left_out).size()
                                                               : 0));
        EXPECT_EQ(errors.substr(0, 63), std::string(63, 'e'));
        EXPECT_TRUE(errors.ends_with(last)) << errors.substr(errors.size() - std::min<std::size_t>(errors.size(), 80));
        const std::string line = "kv3: launcher: games: " + program.string() +
                                 " wrote more on its error output than the log takes: " + std::to_string(left_out) +
                                 " bytes left out\n";
        if (left_out > 0) {
            EXPECT_NE(log.find(line), std::string::npos) << log;
            EXPECT_NE(errors.find("\n[" + std::to_string(left_out) + " bytes of output left out]\n"), std::string::npos);
        } else {
            EXPECT_EQ(log.find("left out"), std::string::npos) << log;
        }
    }
}

} // namespace
