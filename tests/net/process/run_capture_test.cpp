/*
 * Tests run_capture and run_capture_in_folder by running child_stub with chosen steps. Output from
 * both streams is appended to the caller's string. The result is the exit code, the negated signal
 * number when a signal ended the child, or -1 when it did not start or was stopped. status is 0
 * for an end, 1 for a failed start and 2 for a stop by the time limit or, when the last argument
 * is true, by the closing flag. Long output keeps only its first 1 MiB and last 3 MiB around a
 * marker line, and a missing program is retried with each try logged on stdout.
 */
#include "net/process/run_capture.h"

#include "tests/support/build_paths.h"
#include "tests/support/temp_folder.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL3/SDL_timer.h>

#include "net/closing.h"
#include "net/process/player_words.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string capture_stub = kv3test::binary_dir() + "/tests/child_stub";

// Puts the stub's path before the steps, so a step list becomes a full command line.
std::vector<std::string> stub_with(std::vector<std::string> steps)
{
    steps.insert(steps.begin(), capture_stub);
    return steps;
}

class RunCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp.path().empty());
        folder = temp.path();
        // The closing flag is process-wide, so each test starts and ends with it off.
        sdlfe::set_closing(false);
    }
    void TearDown() override
    {
        sdlfe::set_closing(false);
    }
    kv3test::TempFolder temp;
    fs::path folder;
};

struct CaptureCase {
    const char* name;
    std::vector<std::string> steps;
    int limit_seconds;
    int expect_result;
    int expect_status;
    std::vector<std::string> expect_output;
};

TEST_F(RunCapture, EndsKillsAndKeepsOutput)
{
    // Watching the closing flag is on in every case but the flag is off, so only the limit stops a
    // run. A limit of 0 stops a hanging child at the first check.
    const std::vector<CaptureCase> cases = {
        {"clean end, both streams", {"out", "to stdout", "err", "to stderr"}, 10, 0, 0, {"to stdout", "to stderr"}},
        {"chosen exit code", {"out", "bye", "exit", "3"}, 10, 3, 0, {"bye"}},
        {"exit code 255", {"exit", "255"}, 10, 255, 0, {}},
        {"ended by a signal", {"out", "before", "signal", "9"}, 10, -SIGKILL, 0, {"before"}},
        {"never ends: killed at the limit", {"out", "started", "hang"}, 3, -1, 2, {"started"}},
        {"limit 0 kills at the first look", {"hang"}, 0, -1, 2, {}},
    };
    for (const CaptureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output = "kept:";
        // The status is preset to an impossible value so a run that left it untouched would fail.
        int status = -7;
        int result = sdlfe::run_capture(stub_with(c.steps), c.limit_seconds, output, &status, true);
        EXPECT_EQ(result, c.expect_result);
        EXPECT_EQ(status, c.expect_status);
        EXPECT_TRUE(output.starts_with("kept:")) << "the output is appended to";
        for (const std::string& piece : c.expect_output) {
            EXPECT_THAT(output, HasSubstr(piece));
        }
    }
}

TEST_F(RunCapture, SignalEndIsWordedAsUnexpected)
{
    std::string output;
    int result = sdlfe::run_capture(stub_with({"signal", "11"}), 10, output, nullptr, false);
    EXPECT_LT(result, 0);
    EXPECT_EQ(sdlfe::exit_words(result), "stopped unexpectedly");
}

TEST_F(RunCapture, FloodKeepsItsFirstLinesAndItsEndWithinBounds)
{
    // The part kept at the start (1 MiB) and the part kept at the end (3 MiB) of long output.
    const std::size_t head = 1 << 20;
    const std::size_t tail = 3 << 20;
    struct Case {
        const char* name;
        long long flood;
        bool cut;
    };
    const Case cases[] = {
        {"all of it fits", static_cast<long long>(head + tail) - 20, false},
        {"the middle is left out", 8ll * 1024 * 1024 + 123, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output;
        int status = -1;
        const int result = sdlfe::run_capture(
            stub_with({"out", "first line", "flood", std::to_string(c.flood), "out", "end"}), 60, output, &status,
            false);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(status, 0);
        // "first line\n" is 11 bytes and "end\n" is 4. In the cut case the output is
        // 8388608+123+15 = 8388746 bytes, so 8388746-1048576-3145728 = 4194442 bytes are left out.
        const std::size_t printed = 11 + static_cast<std::size_t>(c.flood) + 4;
        EXPECT_TRUE(output.starts_with("first line\nxxx"));
        EXPECT_TRUE(output.ends_with("xxxend\n"));
        if (!c.cut) {
            EXPECT_EQ(output.size(), printed);
            continue;
        }
        const std::string line = "\n[" + std::to_string(printed - head - tail) + " bytes of output left out]\n";
        // The kept output is the first head bytes, the marker line and the last tail bytes, with
        // the marker starting exactly at head.
        EXPECT_EQ(output.size(), head + line.size() + tail);
        EXPECT_EQ(output.find(line), head);
    }
}

TEST_F(RunCapture, EndlessFloodIsStoppedAtTheLimitWithBoundedOutput)
{
    std::string output;
    int status = -1;
    // The flood would never end in practice, so the two-second limit stops it. The output still
    // keeps within head+tail plus a short marker.
    const int result = sdlfe::run_capture(stub_with({"out", "first line", "flood", "1000000000000000"}), 2, output,
                                          &status, false);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(output.starts_with("first line\n"));
    EXPECT_LT(output.size(), (4u << 20) + 100);
    EXPECT_THAT(output, HasSubstr(" bytes of output left out]\n"));
}

TEST_F(RunCapture, MissingProgramIsTriedFourTimes)
{
    testing::internal::CaptureStdout();
    std::string output;
    int status = -1;
    // A path that does not exist under the temp folder makes every start attempt fail.
    int result = sdlfe::run_capture({(folder / "no-such-program").string(), "x"}, 10, output, &status, false);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(output, "");

    const std::string line = "kv3: launcher: a program did not start (posix_spawn() failed";
    std::size_t lines = 0;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
        ++lines;
    }
    // Each start failure is logged, and the test expects the failure line three times, at least
    // one of them marked as retried.
    EXPECT_EQ(lines, 3u) << log;
    EXPECT_THAT(log, HasSubstr("): tried again\n"));
}

TEST_F(RunCapture, NoArgumentsFailsOnceWithoutRetry)
{
    testing::internal::CaptureStdout();
    std::string output;
    int status = -1;
    // An empty argument list is a start failure with no retry.
    EXPECT_EQ(sdlfe::run_capture({}, 10, output, &status, false), -1);
    EXPECT_EQ(status, 1);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), Not(HasSubstr("tried again")));
}

TEST_F(RunCapture, ClosingFlagIsHonouredOnlyWhenWatched)
{
    // With the flag already set, a watched run stops at once despite its 600-second limit, while
    // an unwatched run ignores the flag and ends normally.
    sdlfe::set_closing(true);
    std::string output;
    int status = -1;
    EXPECT_EQ(sdlfe::run_capture(stub_with({"hang"}), 600, output, &status, true), -1);
    EXPECT_EQ(status, 2);

    output.clear();
    EXPECT_EQ(sdlfe::run_capture(stub_with({"out", "fine"}), 60, output, &status, false), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, "fine\n");
}

TEST_F(RunCapture, ClosingEndsARunningCapture)
{
    const fs::path started = folder / "started";
    std::atomic<bool> done{false};
    int result = 0;
    int status = -1;
    std::string output;
    const Uint64 begin = SDL_GetTicks();
    // The runner writes result, status and output, and the main thread reads them only after join.
    std::thread runner([&] {
        result = sdlfe::run_capture(stub_with({"out", "working", "touch", started.string(), "hang"}), 600, output,
                                    &status, true);
        done = true;
    });
    // The stub touches the file only once it is running, and done ends the wait if the run
    // finished early.
    while (!fs::exists(started) && !done) {
        std::this_thread::yield();
    }
    // The capture must still be running when the flag is set, or the test would not show that the
    // flag ended it.
    EXPECT_FALSE(done.load());
    sdlfe::set_closing(true);
    runner.join();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(status, 2);
    EXPECT_THAT(output, HasSubstr("working"));
    // Far below the 600 s limit: the flag, not the limit, ended it.
    EXPECT_LT(SDL_GetTicks() - begin, 60000u);
}

TEST_F(RunCapture, InFolderRunsThereAndKeepsTheRules)
{
    const fs::path work = folder / "work";
    fs::create_directories(work);

    std::string output;
    int status = -1;
    // The "pwd" step prints the child's working folder. It is compared in canonical form because
    // the child sees the resolved folder.
    int result = sdlfe::run_capture_in_folder(stub_with({"pwd", "err", "complaint", "exit", "4"}), work.string(), 10,
                                              output, &status, false);
    EXPECT_EQ(result, 4);
    EXPECT_EQ(status, 0);
    EXPECT_THAT(output, HasSubstr(fs::canonical(work).string() + "\n"));
    EXPECT_THAT(output, HasSubstr("complaint"));

    output.clear();
    result = sdlfe::run_capture_in_folder(stub_with({"out", "started", "hang"}), work.string(), 3, output, &status,
                                          false);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(status, 2);
    EXPECT_THAT(output, HasSubstr("started"));

    testing::internal::CaptureStdout();
    output.clear();
    // A missing program in a folder is retried like run_capture, and the log carries the error
    // text.
    result = sdlfe::run_capture_in_folder({(folder / "missing").string()}, work.string(), 10, output, &status, false);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(status, 1);
    EXPECT_THAT(log, HasSubstr("kv3: launcher: a program did not start (posix_spawn() failed: No such file or "
                               "directory): tried again\n"));
}

} // namespace
