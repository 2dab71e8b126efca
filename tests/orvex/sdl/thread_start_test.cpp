// Starting a worker thread of the kit's windows: a thread the system
// refuses is a failure with the system's words, with nothing started and
// nothing thrown; once threads are given again the body runs.
#include "orvex/sdl/thread_start.h"

#include "tests/orvex/sdl/refused_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

TEST(ThreadStart, AThreadTheSystemRefusesIsAFailureWithItsWords)
{
    std::thread thread;
    std::atomic<bool> ran{false};
    std::string why;
    {
        const kittest::RefusedThreads refused;
        EXPECT_FALSE(orvex::sdl::start_thread(thread, [&ran] { ran = true; }, &why));
    }
    EXPECT_GE(kittest::RefusedThreads::refused(), 1);
    EXPECT_FALSE(thread.joinable());
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(why, "Resource temporarily unavailable");

    ASSERT_TRUE(orvex::sdl::start_thread(thread, [&ran] { ran = true; }, &why));
    ASSERT_TRUE(thread.joinable());
    thread.join();
    EXPECT_TRUE(ran.load());
}

} // namespace
