/*
 * Tests the progress meter for a job made of named parts, some measured in bytes and some being
 * setup stages. Reports arrive through bytes, stage, finish and leave_out, each stamped with a
 * time. status, called for a later time, turns them into a bar fraction, a line and a detail text.
 * The line is built from the texts tested first: megabytes, speed over a window of recent samples,
 * and time left. In their place it can show "starting..." or "waiting for the server...", with
 * timings taken from the settings.
 */
#include "net/job_meter.h"

#include "startup/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using sdlfe::JobMeter;

namespace {

// The separator placed between the pieces of a status line.
const std::string dot = " \xC2\xB7 ";

class JobMeterTest : public testing::Test {
protected:
    // Timings come from the settings, so each test starts and ends with them reset, and one test's
    // values cannot reach the next.
    void SetUp() override { sdlfe::own::reset_settings(); }
    void TearDown() override { sdlfe::own::reset_settings(); }
};

TEST(JobMeterTexts, Megabytes)
{
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    // Decimal megabytes: one decimal below 10,000,000 bytes and none from there on. 9,999,999 is
    // still below, so it keeps its decimal and rounds to "10.0 MB".
    for (const Case& c : {Case{0, "0.0 MB"}, Case{9'500'000, "9.5 MB"}, Case{10'000'000, "10 MB"},
                          Case{9'999'999, "10.0 MB"}, Case{345'000'000, "345 MB"}}) {
        EXPECT_EQ(sdlfe::megabytes_text(c.bytes), c.text) << c.bytes;
    }
}

TEST(JobMeterTexts, Speed)
{
    // Below 1,000,000 bytes a second the speed is in whole kilobytes, so 999,999 rounds up to
    // "1000 KB/s" rather than switching units.
    EXPECT_EQ(sdlfe::speed_text(999'999), "1000 KB/s");
    EXPECT_EQ(sdlfe::speed_text(1'000'000), "1.0 MB/s");
    EXPECT_EQ(sdlfe::speed_text(25'000), "25 KB/s");
    EXPECT_EQ(sdlfe::speed_text(12'340'000), "12.3 MB/s");
}

TEST(JobMeterTexts, TimeLeft)
{
    struct Case {
        double seconds;
        const char* text;
    };
    // Minutes are rounded: 89 s is 1.48 min and gives 1, while 90 s gives 2. 3570 s is 59.5 min,
    // which rounds to 60 and shows as "1 h". 3660 s is 61 min, shown as "1 h 1 min".
    for (const Case& c : {Case{0, "less than a minute left"}, Case{59.9, "less than a minute left"},
                          Case{60, "about 1 min left"}, Case{89, "about 1 min left"}, Case{90, "about 2 min left"},
                          Case{3569, "about 59 min left"}, Case{3570, "about 1 h left"},
                          Case{3600, "about 1 h left"}, Case{3660, "about 1 h 1 min left"},
                          Case{7140, "about 1 h 59 min left"}, Case{7200, "about 2 h left"}}) {
        EXPECT_EQ(sdlfe::time_left_text(c.seconds), c.text) << c.seconds;
    }
    // A crawl over a big file gives a huge estimate: still a text, no overflow.
    EXPECT_TRUE(sdlfe::time_left_text(1e30).starts_with("about "));
}

TEST_F(JobMeterTest, StartingThenSpeedAndTimeLeft)
{
    JobMeter meter("Installing", {{"pkg", "the package", 10'000'000, false}});
    meter.bytes("pkg", 0, 100);
    EXPECT_EQ(meter.status(100).line, "Installing: 0.0 of 10 MB" + dot + "starting...");
    EXPECT_EQ(meter.status(100).detail, "the package (10 MB)");

    meter.bytes("pkg", 1'000'000, 101);  // the first change of the count
    EXPECT_EQ(meter.first_byte_time, 101);
    // 102.9 is still within the starting span that follows the first change at 101; by 103 that
    // span has ended.
    EXPECT_EQ(meter.status(102.9).line, "Installing: 1.0 of 10 MB" + dot + "starting...");

    meter.bytes("pkg", 2'000'000, 103);
    // 2 MB over 3 s; 8 MB left at that speed.
    EXPECT_EQ(meter.status(103).line,
              "Installing: 2.0 of 10 MB" + dot + "667 KB/s" + dot + "less than a minute left");
    EXPECT_DOUBLE_EQ(meter.status(103).fraction, 0.2);
}

TEST_F(JobMeterTest, SizesNearTheTopDoNotWrap)
{
    // Sizes come from a catalog: their sum stops at the top of the range.
    JobMeter meter("Job", {{"a", "", UINT64_MAX, false}, {"b", "", 1000, false}});
    // The 1000 bytes of b would carry the sum past UINT64_MAX, so the total is held at the top.
    EXPECT_EQ(meter.total_bytes(), UINT64_MAX);
    meter.bytes("a", UINT64_MAX / 2, 1);
    // Half the top value over the top value gives 0.5.
    EXPECT_NEAR(meter.status(1).fraction, 0.5, 1e-9);
    meter.bytes("b", 1000, 2);
    // Done bytes also hold at the top, so with a and b both full the fraction is exactly 1.
    EXPECT_EQ(meter.done_bytes(), UINT64_MAX);
    EXPECT_DOUBLE_EQ(meter.status(2).fraction, 1.0);

    // A part of unknown size may report any count.
    JobMeter unsized("Job", {{"a", "", 0, false}, {"b", "", 0, false}});
    // Two counts at the top of the range add up without wrapping.
    unsized.bytes("a", UINT64_MAX, 1);
    unsized.bytes("b", UINT64_MAX, 2);
    EXPECT_EQ(unsized.done_bytes(), UINT64_MAX);
}

TEST_F(JobMeterTest, SpeedIsTheAverageOverTheWindow)
{
    JobMeter meter("Job", {{"a", "", 1'000'000'000, false}});
    // 1 MB a second for 10 s, then 2 MB a second.
    std::uint64_t done = 0;
    // The counts run from 0 to 10,000,000 at t 0 to 10, then from 13,000,000 to 31,000,000 at t 11
    // to 20.
    for (int t = 0; t <= 10; ++t) {
        meter.bytes("a", done, t);
        done += 1'000'000;
    }
    for (int t = 11; t <= 20; ++t) {
        done += 2'000'000;
        meter.bytes("a", done, t);
    }
    // The window reaches back to the last sample at or before t - 5.
    EXPECT_EQ(meter.samples.front().time, 15);
    // Older samples are dropped, leaving t 15 to 20. From 21,000,000 at 15 to 31,000,000 at 20 is
    // 2,000,000 a second, while the average since 0 would be lower.
    EXPECT_EQ(meter.samples.size(), 6u);
    EXPECT_NE(meter.status(20).line.find(dot + "2.0 MB/s" + dot), std::string::npos) << meter.status(20).line;
}

TEST_F(JobMeterTest, StallShowsWaitingForTheServer)
{
    JobMeter meter("Job", {{"a", "a", 10'000'000, false}});
    meter.bytes("a", 0, 0);
    meter.bytes("a", 1'000'000, 1);
    meter.bytes("a", 1'000'000, 5);  // no change: still waiting from 1
    // The count last changed at 1. Waiting shows once 10 s have passed since then, so 10.9 shows
    // none and 11 does.
    EXPECT_EQ(meter.status(10.9).line.find("waiting"), std::string::npos);
    EXPECT_EQ(meter.status(11).line, "Job: 1.0 of 10 MB" + dot + "waiting for the server...");

    // The same for a part whose size is not known, which never shows a speed.
    JobMeter unsized("Job", {{"b", "b", 0, false}});
    unsized.bytes("b", 0, 20);
    unsized.bytes("b", 1'500'000, 21);
    // Without a size the line holds only the done megabytes. The last change was at 21, so 30 is 9
    // s after it and 31 is 10 s.
    EXPECT_EQ(unsized.status(30).line, "Job: 1.5 MB");
    EXPECT_EQ(unsized.status(31).line, "Job: 1.5 MB" + dot + "waiting for the server...");
    EXPECT_EQ(unsized.status(31).detail, "b");
}

TEST_F(JobMeterTest, TimingsComeFromTheSettings)
{
    std::vector<std::string> lines;
    // With no starting span the speed shows at once, and waiting begins 3 s after the last change.
    sdlfe::own::apply_settings_text(R"({"bar_waiting_seconds": 3, "bar_starting_seconds": 0})", "f", lines);
    JobMeter meter("Job", {{"a", "a", 4'000'000, false}});
    meter.bytes("a", 0, 0);
    meter.bytes("a", 1'000'000, 1);
    // 1,000,000 bytes came in 1 s, so the 3,000,000 left take 3 s at 1 MB a second.
    EXPECT_EQ(meter.status(1).line, "Job: 1.0 of 4.0 MB" + dot + "1.0 MB/s" + dot + "less than a minute left");
    // 4 is 3 s after the change at 1.
    EXPECT_EQ(meter.status(4).line, "Job: 1.0 of 4.0 MB" + dot + "waiting for the server...");
}

TEST_F(JobMeterTest, ALaterPartClosesTheEarlierOnes)
{
    JobMeter meter("Job", {{"a", "", 100, false}, {"b", "", 200, false}, {"c", "", 300, false}});
    meter.bytes("a", 50, 1);
    // Reporting c finishes every earlier part and fills it to its size, whether or not it had
    // started, so done is 100 + 200 + 10 = 310.
    meter.bytes("c", 10, 2);
    EXPECT_TRUE(meter.parts[0].finished);
    EXPECT_TRUE(meter.parts[1].finished);
    EXPECT_FALSE(meter.parts[1].started);
    EXPECT_EQ(meter.parts[0].done, 100u);
    EXPECT_EQ(meter.parts[1].done, 200u);
    EXPECT_EQ(meter.done_bytes(), 310u);
    // current is the index of the part reported last.
    EXPECT_EQ(meter.current, 2);
    EXPECT_EQ(meter.last_byte_time, 2);
    EXPECT_EQ(meter.first_byte_time, -1);
}

TEST_F(JobMeterTest, StageReportCompletesABytePart)
{
    JobMeter meter("Job", {{"a", "archive", 5'000'000, false}});
    meter.bytes("a", 1'000, 1);
    // A stage report on a byte part counts that part as fully done, and the line shows only the
    // stage text.
    meter.stage("a", "checking", 0, 2);
    EXPECT_EQ(meter.parts[0].done, 5'000'000u);
    const JobMeter::Status status = meter.status(2);
    EXPECT_EQ(status.line, "Job: checking");
    EXPECT_EQ(status.fraction, 1);
    // A byte report empties the stage text again.
    meter.bytes("a", 5'000'000, 3);
    EXPECT_TRUE(meter.stage_text.empty());
}

TEST_F(JobMeterTest, LeftOutPartLeavesTheTotalsAndShowsItsNote)
{
    JobMeter meter("Job", {{"a", "first", 1'000'000, false}, {"b", "second", 2'000'000, false}});
    meter.bytes("a", 500'000, 1);
    // A left-out part drops out of both totals, taking its 500,000 done bytes with it, and its
    // note replaces the detail.
    meter.leave_out("a", "the first source is down");
    EXPECT_FALSE(meter.counted("a"));
    EXPECT_TRUE(meter.counted("b"));
    // A name that belongs to no part is not counted either.
    EXPECT_FALSE(meter.counted("nope"));
    EXPECT_EQ(meter.total_bytes(), 2'000'000u);
    EXPECT_EQ(meter.done_bytes(), 0u);
    EXPECT_EQ(meter.status(2).detail, "the first source is down");
    EXPECT_EQ(meter.status(2).line, "Job: 0.0 of 2.0 MB" + dot + "starting...");

    // Reports for a left-out part are ignored, so finish does not mark it finished.
    meter.bytes("a", 900'000, 3);  // ignored: the part no longer counts
    meter.finish("a");
    EXPECT_EQ(meter.done_bytes(), 0u);
    EXPECT_FALSE(meter.parts[0].finished);

    meter.bytes("b", 100, 4);
    // The detail for a sized part is its name followed by its size.
    EXPECT_EQ(meter.status(4).detail, "second (2.0 MB)");
}

TEST_F(JobMeterTest, BarMixesBytesAndSetup)
{
    JobMeter meter("Job", {{"a", "", 1000, false}, {"s", "", 0, true}});
    EXPECT_EQ(meter.status(0).fraction, 0);
    meter.finish("a");
    meter.stage("s", "unpacking", 0.5, 1);
    // With the byte part finished the bar stands at 0.85, and setup progress fills the remaining
    // 0.15: 0.85 + 0.15 × 0.5 = 0.925.
    EXPECT_DOUBLE_EQ(meter.status(1).fraction, 0.925);
    // Progress above 1 is held at 1, and a NaN progress counts as none, which leaves 0.85.
    meter.stage("s", "unpacking", 7, 2);
    EXPECT_DOUBLE_EQ(meter.status(2).fraction, 1);
    meter.stage("s", "unpacking", std::nan(""), 3);
    EXPECT_DOUBLE_EQ(meter.status(3).fraction, 0.85);
}

TEST_F(JobMeterTest, SetupOnlyJob)
{
    JobMeter meter("Job", {{"s", "", 0, true}});
    // A setup-only job also starts at 0.85; progress of 0.2 gives 0.85 + 0.03 = 0.88.
    EXPECT_DOUBLE_EQ(meter.status(0).fraction, 0.85);
    meter.stage("s", "", 0.2, 1);
    const JobMeter::Status status = meter.status(1);
    EXPECT_DOUBLE_EQ(status.fraction, 0.88);
    // With no stage text, "setting up" fills both the line and the detail.
    EXPECT_EQ(status.line, "Job: setting up");
    EXPECT_EQ(status.detail, "setting up");
    meter.finish("s");
    EXPECT_DOUBLE_EQ(meter.status(2).fraction, 1);
}

TEST_F(JobMeterTest, UnknownSizeCountsPartsDone)
{
    JobMeter meter("Job", {{"a", "download", 0, false}});
    meter.bytes("a", 1'500'000, 1);
    meter.bytes("a", 2'500'000, 5);
    const JobMeter::Status status = meter.status(5);
    // Without a size the bar cannot move until the part is finished, and then it jumps to 1.
    EXPECT_EQ(status.fraction, 0);
    EXPECT_EQ(status.line, "Job: 2.5 MB");
    EXPECT_EQ(status.detail, "download");
    meter.finish("a");
    EXPECT_EQ(meter.status(6).fraction, 1);
}

TEST_F(JobMeterTest, EmptyAndAllLeftOutJobsAreFull)
{
    // A job with no parts has nothing left to do, so it shows full.
    EXPECT_EQ(JobMeter("Job", {}).status(0).fraction, 1);
    JobMeter meter("Job", {{"a", "", 100, false}});
    meter.bytes("other", 5, 1);  // names no part: nothing changes
    // current stays -1 because the report names no part, and the detail stays empty.
    EXPECT_EQ(meter.current, -1);
    EXPECT_EQ(meter.status(1).detail, "");
    meter.leave_out("a", "gone");
    // With every part left out the bar is full as well.
    EXPECT_EQ(meter.status(1).fraction, 1);
}

TEST_F(JobMeterTest, LoweredCountIsNoSpeed)
{
    JobMeter meter("Job", {{"a", "", 10'000'000, false}});
    meter.bytes("a", 5'000'000, 0);
    meter.bytes("a", 6'000'000, 1);
    // The count fell below the window's first sample, so no speed is worked out and the line goes
    // back to "starting...".
    meter.bytes("a", 1'000'000, 4);  // a restarted download: fewer bytes than the window's first
    EXPECT_EQ(meter.status(4).line, "Job: 1.0 of 10 MB" + dot + "starting...");
}

}  // namespace
