/*
 * Checks the crash handler in two ways. Death tests install it in a forked child, then match the
 * child's end signal and its stderr lines. A run case starts a separate probe program that crashes
 * while locks are held, then reads the probe's log and backtrace and the note left by the detached
 * error box. install_crash_handler takes the name used as each line's prefix, a log path and a
 * flag.
 */
#include "startup/crash_handler.h"

#include "run_binary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

// noexcept(false) lets the exception leave this function; it first meets a noexcept boundary in
// escape.
[[noreturn]] void throw_to_the_top() noexcept(false)
{
    throw std::runtime_error("the catalog is gone");
}

// An exception leaving a noexcept function makes the runtime call std::terminate, which is how the
// handler gets to see an uncaught exception.
void escape() noexcept
{
    throw_to_the_top();
}

TEST(CrashHandlerDeathTest, UncaughtExceptionIsReportedThenAborts)
{
    // The child must report the exception's what() text, then report the abort that terminate
    // leads to, and still die by SIGABRT rather than exit normally.
    EXPECT_EXIT(
        {
            sdlfe::install_crash_handler("probe", "/nowhere/probe.log", false);
            escape();
        },
        ::testing::KilledBySignal(SIGABRT),
        AllOf(HasSubstr("probe: uncaught exception: the catalog is gone\n"), HasSubstr("probe: crashed: aborted\n")));
}

TEST(CrashHandlerDeathTest, FatalSignalIsReportedAndEndsTheProcessBySignal)
{
    struct Case {
        int signal_number;
        const char* line;
    };
    const Case cases[] = {
        {SIGSEGV, "probe: crashed: segmentation fault\n"},
        {SIGBUS, "probe: crashed: bus error, its files gone or unreadable\n"},
        {SIGFPE, "probe: crashed: arithmetic error\n"},
        {SIGILL, "probe: crashed: illegal instruction\n"},
    };
    for (const Case& each : cases) {
        // Each signal is raised in its own child, and the handler must report it and then end the
        // process by that same signal so the parent sees the real cause.
        EXPECT_EXIT(
            {
                sdlfe::install_crash_handler("probe", "/nowhere/probe.log", false);
                raise(each.signal_number);
            },
            ::testing::KilledBySignal(each.signal_number), HasSubstr(each.line));
    }
}

// The real crash path, box and all, for crashes that leave locks held on
// other threads' ways: the handler must neither wait for them nor start
// anything that does, and still report and start the box.
TEST(CrashHandlerRun, CrashWithLocksHeldEndsReportsAndStartsTheBox)
{
    struct Case {
        const char* way;
        bool needs_the_system_heap;  // AddressSanitizer catches a double free itself
    };
    // The two ways the probe is told to crash; each gets its own folder under the temp folder.
    const Case cases[] = {{"double-free", true}, {"stdio-held", false}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.way);
#if defined(__SANITIZE_ADDRESS__)
        // When the double-free case is skipped, the other way still covers the crash path in that
        // build.
        if (each.needs_the_system_heap) {
            continue;
        }
#endif
        kv3test::TempFolder temp;
        const std::filesystem::path folder = temp.path() / each.way;
        std::filesystem::create_directories(folder);
        const std::filesystem::path box_note = folder / "box.txt";
        kv3test::RunRequest run;
        run.program = kv3test::test_program("crash_probe");
        run.args = {folder.string(), each.way};
        run.scratch = folder;
        // nullopt leaves a variable unset, so settings from the outer run cannot steer the probe;
        // KV3_CRASH_PROBE_BOX names the note file the box writes.
        run.env = {{"KV3_LAUNCHER_WATCHES", std::nullopt},
                   {"KV3_CRASH_TEST", std::nullopt},
                   {"KV3_CRASH_PROBE_BOX", box_note.string()}};
        // A 10-second limit turns a hang on a held lock into a timeout and a failure instead of a
        // stuck run.
        run.limit_seconds = 10;
        const kv3test::RunResult result = kv3test::run_program(run);
        if (result.timed_out) {
            ADD_FAILURE() << "the crash path hung";
            continue;
        }
        EXPECT_EQ(result.signal, SIGABRT);
        const std::string log = kv3test::read_file(folder / "probe.log");
        EXPECT_THAT(log, HasSubstr("probe: started\n"));
        EXPECT_THAT(log, HasSubstr("probe: crashed: aborted\n"));
        // The backtrace follows: one line a frame, each with its address.
        const std::size_t crash_at = log.find("probe: crashed: aborted\n");
        // The search for a '[0x' frame address starts at the crash line, or at the log's start if
        // that line is missing, so an address printed before the crash does not count.
        EXPECT_NE(log.find("[0x", crash_at == std::string::npos ? 0 : crash_at), std::string::npos) << log;

        // The box runs on after the crashed process, detached.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The box outlives the probe and may finish after it, so its note is polled every 20 ms
        // for up to 10 seconds.
        while (kv3test::read_file(box_note).empty() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(kv3test::read_file(box_note), "Korvath 3 crashed (aborted).\n\nThe log is " +
                                                    (folder / "probe.log").string() +
                                                    "\nPlease include it if you report this.");
        // Started with standard input, output and error only.
        EXPECT_EQ(kv3test::read_file(folder / "box.txt.fds"), "0\n1\n2\n");
    }
}

} // namespace
