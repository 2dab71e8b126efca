// The test programs' entry: GoogleTest's own, with two rules for every test.
// A fatal failure ends the test even inside a helper it called, as if the
// helper's ASSERT_ stood in the test itself; otherwise the test would go on
// past a helper that failed. And every test starts from the process's start
// state of the switches that code under test flips for the whole process:
// under ctest a few tests of one suite share a process, and run whole a
// program must give the same verdicts in any order.
#include "games/programs/run_helper.h"
#include "net/closing.h"
#include "net/transfers/download.h"
#include "orvex/checks/sha256_blocks.h"
#include "orvex/data/family_root.h"
#include "orvex/data/portable.h"
#include "orvex/update/download/download.h"
#include "orvex/update/settings/kit_settings.h"
#include "startup/settings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <thread>

namespace {

// The switches tests turn for a shorter wait or a smaller limit, as the
// process starts with them.
struct Switches {
    int download_retry_steps = sdlfe::retry_wait_steps;
    std::uint64_t unlisted_size_ceiling = sdlfe::unlisted_size_ceiling;
    int kit_retry_steps = orvex::sdl::retry_wait_steps;
    std::int64_t cancel_grace_ms = sdlfe::games::cancel_grace_ms;
    const char* (*applications_folder_hook)() = orvex::applications_folder_hook;
    bool (*portable_allowed)() = orvex::portable_allowed;

    void put_back() const
    {
        sdlfe::retry_wait_steps = download_retry_steps;
        sdlfe::unlisted_size_ceiling = unlisted_size_ceiling;
        orvex::sdl::retry_wait_steps = kit_retry_steps;
        sdlfe::games::cancel_grace_ms = cancel_grace_ms;
        orvex::applications_folder_hook = applications_folder_hook;
        orvex::portable_allowed = portable_allowed;
    }
};

class TestRules : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        test_thread_ = std::this_thread::get_id();
        test_process_ = ::getpid();
        // A launcher that ended, or a test of its end, leaves it up.
        sdlfe::set_closing(false);
        orvex::detail::sha256_force_portable(false);
        sdlfe::own::reset_settings();
        orvex::set_kit_settings(orvex::KitSettings{});
        at_start_.put_back();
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

    const Switches at_start_;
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
