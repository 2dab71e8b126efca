#include "screens/checks/first_frame_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using sdlfe::FirstFrameGate;
using Clock = std::chrono::steady_clock;

TEST(FirstFrameGate, AnOpenGateLetsThroughAtOnce)
{
    FirstFrameGate never_closed;
    FirstFrameGate reopened;
    reopened.close();
    reopened.open();
    const Clock::time_point start = Clock::now();
    never_closed.wait();
    reopened.wait();
    EXPECT_LT(Clock::now() - start, FirstFrameGate::most_wait / 4);
}

// A waiting thread goes on when the first frame is shown, not before; a
// second open changes nothing.
TEST(FirstFrameGate, AClosedGateHoldsUntilOpened)
{
    FirstFrameGate gate;
    gate.close();
    std::atomic<bool> through{false};
    std::thread waiter([&] {
        gate.wait();
        through = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(through.load());
    const Clock::time_point opened = Clock::now();
    gate.open();
    gate.open();
    waiter.join();
    EXPECT_TRUE(through.load());
    EXPECT_LT(Clock::now() - opened, FirstFrameGate::most_wait / 4);
}

// A run that never shows a frame still has its checks made.
TEST(FirstFrameGate, AGateNeverOpenedHoldsOnlyForItsBound)
{
    FirstFrameGate gate;
    gate.close();
    const std::chrono::milliseconds bound{150};
    const Clock::time_point start = Clock::now();
    gate.wait(bound);
    const Clock::duration held = Clock::now() - start;
    EXPECT_GE(held, bound);
    EXPECT_LT(held, FirstFrameGate::most_wait);
}

} // namespace
