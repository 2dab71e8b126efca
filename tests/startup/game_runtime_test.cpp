/*
 * Checks small runtime services: raising the open-file soft limit, the text that counts open
 * descriptors, resident memory, the foreground check, error printing and the focus helpers, which
 * must answer sanely when given no window. The OpenFileLimit fixture saves the process's limit in
 * SetUp and restores it in TearDown, because the cases lower and raise it for the whole process.
 */
#include "startup/game_runtime.h"

#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "startup/focus_watch.h"

namespace {

using ::testing::EndsWith;
using ::testing::MatchesRegex;

class OpenFileLimit : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0); }
    void TearDown() override { setrlimit(RLIMIT_NOFILE, &saved); }
    rlimit saved{};
};

TEST_F(OpenFileLimit, RaisedUpToTheHardLimit)
{
    const rlim_t hard = saved.rlim_max;
    struct Case {
        rlim_t soft;
        rlim_t expect;
    };
    // The expected raise is 10240 capped by the hard limit; with a hard limit of 4096, a soft
    // limit of 1024 must become 4096.
    const rlim_t raised = hard < 10240 ? hard : 10240;
    // A soft limit already at or above 10240 stays where it is, so the second case expects high
    // itself; below 10240 high equals the hard limit and the same raise is expected.
    const rlim_t high = hard < 20000 ? hard : 20000;
    const Case cases[] = {
        {1024, raised},
        {high, high >= 10240 ? high : raised},
    };
    for (const Case& c : cases) {
        rlimit lower{c.soft, hard};
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lower), 0);
        sdlfe::raise_open_file_limit();
        rlimit now{};
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &now), 0);
        EXPECT_EQ(now.rlim_cur, c.expect) << "soft " << c.soft << ", hard " << hard;
        // The hard limit stays as it was in every case.
        EXPECT_EQ(now.rlim_max, hard);
    }
}

TEST_F(OpenFileLimit, TextCountsOpenDescriptors)
{
    rlimit small{256, saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &small), 0);
    const std::string before = sdlfe::open_files_text();
    // The text ends with the soft limit, here 256.
    EXPECT_THAT(before, EndsWith(" of 256"));
    const int extra = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(extra, 0);
    const std::string after = sdlfe::open_files_text();
    close(extra);
    // std::stoi reads the leading count, which must grow by one for the extra descriptor.
    EXPECT_EQ(std::stoi(after), std::stoi(before) + 1);
}

TEST(GameRuntime, SmallServices)
{
    EXPECT_GT(sdlfe::resident_kib(), 0);
    EXPECT_FALSE(sdlfe::may_take_foreground(nullptr));

    testing::internal::CaptureStderr();
    sdlfe::show_error("the data folder is missing", true);
    // The message goes to stderr with the 'kv3: ' prefix and a newline.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "kv3: the data folder is missing\n");
}

TEST(FocusWatch, NoWindow)
{
    EXPECT_EQ(sdlfe::focus_text(nullptr), "no window");
    EXPECT_FALSE(sdlfe::has_input_focus(nullptr));
    EXPECT_FALSE(sdlfe::has_keyboard_focus(nullptr));
    sdlfe::FocusWatch watch;
    watch.since = 5;
    EXPECT_FALSE(watch.keyboard_ours());
    // keyboard_ours() resets since to 0 when its answer is no.
    EXPECT_EQ(watch.since, 0u);
}

} // namespace
