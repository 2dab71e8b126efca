/*
 * Checks the pure functions that pace the window run. frame_budget_ns picks a frame's time budget
 * from vsync and the display rate, or from a fixed frame rate. pacing_sleep_ns gives what is left
 * of that budget. Two formatters build the frame-statistics and pacing log lines.
 */
#include "ui/run/frame_pacing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct BudgetCase {
    const char* name;
    bool vsync;
    bool has_mode;
    float rate;
    double frames_without_vsync;
    std::int64_t budget;
};

TEST(FramePacing, BudgetTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With vsync, a rate from 24 to 500 Hz gives 0.9 of its period, truncated: 0.9e9 / 144 =
    // 6,250,000. Above 500 Hz the budget stays at 1,800,000. A rate below 24, zero, negative, NaN
    // or missing falls back to 60 Hz's 15,000,000. Without vsync the budget is 1e9 / frames,
    // truncated (16,666,666 at 60), and 0 when frames is 0.
    const BudgetCase cases[] = {
        {"60 Hz is 0.9 of its period", true, true, 60.0f, 60, 15'000'000},
        {"24 Hz is still a display rate", true, true, 24.0f, 60, 37'500'000},
        {"144 Hz truncates to whole ns", true, true, 144.0f, 60, 6'250'000},
        {"59.94 Hz", true, true, 59.94f, 60, 15'015'015},
        {"500 Hz is the last rate used", true, true, 500.0f, 60, 1'800'000},
        {"above 500 Hz is fixed", true, true, 501.0f, 60, 1'800'000},
        {"far above 500 Hz", true, true, 100000.0f, 60, 1'800'000},
        {"below 24 Hz is fixed", true, true, 23.9f, 60, 15'000'000},
        {"a rate of 0", true, true, 0.0f, 60, 15'000'000},
        {"a negative rate", true, true, -60.0f, 60, 15'000'000},
        {"a rate that is not a number", true, true, nan, 60, 15'000'000},
        {"no display mode", true, false, 144.0f, 60, 15'000'000},
        {"timed sleep at 60", false, true, 144.0f, 60, 16'666'666},
        {"timed sleep at 30", false, false, 0.0f, 30, 33'333'333},
        {"timed sleep at 240", false, true, 60.0f, 240, 4'166'666},
        {"no rate for the timed sleep", false, true, 60.0f, 0, 0},
    };
    for (const BudgetCase& c : cases) {
        EXPECT_EQ(sdlfe::frame_budget_ns(c.vsync, c.has_mode, c.rate, c.frames_without_vsync), c.budget) << c.name;
    }
}

TEST(FramePacing, SleepIsWhatIsLeftOfTheBudget)
{
    struct Case {
        std::int64_t start, now, budget, sleep;
    };
    // The sleep is start + budget - now, floored at zero: 1000 + 500 - 1200 = 300, and 9000 leaves
    // 0.
    const Case cases[] = {
        {1000, 1000, 500, 500},
        {1000, 1200, 500, 300},
        {1000, 1499, 500, 1},
        {1000, 1500, 500, 0},
        {1000, 9000, 500, 0},
        {1000, 1000, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sdlfe::pacing_sleep_ns(c.start, c.now, c.budget), c.sleep) << c.start << " " << c.now;
    }
}

TEST(FramePacing, StatisticsLines)
{
    // 120 frames over 2.0 s is 60.0 a second; 240.0 and 60.0 over 120 frames give 2.00 and 0.50
    // ms. With 0.0 s, one millisecond is used, so 1 frame makes 1000.0, and a null name prints
    // "-".
    EXPECT_EQ(sdlfe::frame_statistics_line(120, 2.0, 240.0, 60.0, "software"),
              "kv3: launcher: 120 frames, 60.0 a second; the draw 2.00 ms, the present 0.50 ms a frame (software)\n");
    // A run shorter than a millisecond counts as one.
    EXPECT_EQ(sdlfe::frame_statistics_line(1, 0.0, 1.0, 1.0, nullptr),
              "kv3: launcher: 1 frames, 1000.0 a second; the draw 1.00 ms, the present 1.00 ms a frame (-)\n");
    EXPECT_EQ(sdlfe::pacing_line(true, 60), "kv3: launcher: paced by vsync\n");
    // The timed-sleep rate is truncated, so 75.9 prints as 75.
    EXPECT_EQ(sdlfe::pacing_line(false, 75.9), "kv3: launcher: paced by a timed sleep to 75 a second\n");
}

} // namespace
