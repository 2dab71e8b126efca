// The test programs' entry: GoogleTest's own, with two rules for every test.
// A fatal failure ends the test even inside a helper it called, as if the
// helper's ASSERT_ stood in the test itself; otherwise the test would go on
// past a helper that failed. And every test starts from the process's start
// state of the switches that code under test flips for the whole process:
// under ctest each test has a process of its own, but run whole a program
// must give the same verdicts in any order.
#include "net/closing.h"
#include "orvex/checks/sha256_blocks.h"
#include "startup/settings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

namespace {

class TestRules : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        test_thread_ = std::this_thread::get_id();
        test_process_ = ::getpid();
        // A launcher that ended, or a test of its end, leaves it up.
        sdlfe::set_closing(false);
        orvex::detail::sha256_force_portable(false);
        sdlfe::own::reset_settings();
    }

    // GoogleTest reports the failure first, then catches the exception
    // around the test body, its set-up and tear-down. On another thread an
    // exception would end the program, and in a forked child it would run
    // the tests after this one there: in both a helper still only returns.
    void OnTestPartResult(const testing::TestPartResult& result) override
    {
        if (result.type() == testing::TestPartResult::kFatalFailure && std::this_thread::get_id() == test_thread_ &&
            ::getpid() == test_process_) {
            throw testing::AssertionException(result);
        }
    }

    std::thread::id test_thread_;
    pid_t test_process_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new TestRules);
    return RUN_ALL_TESTS();
}
