#include "startup/crash_handler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

[[noreturn]] void throw_to_the_top() noexcept(false)
{
    throw std::runtime_error("the catalog is gone");
}

void escape() noexcept
{
    throw_to_the_top();
}

TEST(CrashHandlerDeathTest, UncaughtExceptionIsReportedThenAborts)
{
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
        EXPECT_EXIT(
            {
                sdlfe::install_crash_handler("probe", "/nowhere/probe.log", false);
                raise(each.signal_number);
            },
            ::testing::KilledBySignal(each.signal_number), HasSubstr(each.line));
    }
}

} // namespace
