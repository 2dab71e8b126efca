/*
 * Checks SlowWatch, which is fed (time in ms, bytes so far) pairs through judge and gives up on a
 * source once its rule says so. There are three verdicts: nothing arrived over the window, the
 * speed over the window stayed under the rule's bytes per second, or the projected end overran the
 * rule's max time. No verdict comes before the after time. A verdict sets decided and words and
 * freezes the watch. The samples queue holds about one window of readings at least 100 ms apart,
 * and the text helpers that build the words are checked first.
 */
#include "orvex/originals/slow_watch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

using orvex::SlowRule;
using orvex::SlowWatch;

// Rule values in order: after time 60 s, window 30 s, 262144 bytes a second (256 KB/s), and at
// most 1200000 ms (20 min) in all.
const SlowRule usual{60000, 30000, 262144, 1200000};

TEST(SlowTexts, SpeedsAndDurations)
{
    // Bytes a second are shown in KB/s of 1024 bytes, rounded to the nearest: 100000 / 1024 = 97.7
    // gives 98, 511 / 1024 is just under a half and gives 0, while 512 gives 1.
    EXPECT_EQ(sdlfe::games::speed_text(262144), "256 KB/s");
    EXPECT_EQ(sdlfe::games::speed_text(100000), "98 KB/s");
    EXPECT_EQ(sdlfe::games::speed_text(511), "0 KB/s");
    EXPECT_EQ(sdlfe::games::speed_text(512), "1 KB/s");
    EXPECT_EQ(sdlfe::games::speed_text(1e12), "976562500 KB/s");
    // Whole seconds print in seconds, even past a minute (90000 is 90 s); anything else prints in
    // ms.
    EXPECT_EQ(sdlfe::games::duration_text(30000), "30 s");
    EXPECT_EQ(sdlfe::games::duration_text(0), "0 s");
    EXPECT_EQ(sdlfe::games::duration_text(90000), "90 s");
    EXPECT_EQ(sdlfe::games::duration_text(1500), "1500 ms");
}

TEST(SlowWatch, WindowIsKeptBetweenOneAndTheAfterTime)
{
    // The window is the second rule value clamped to at least 1 and at most the after time: 300000
    // drops to 60000, and 0 or -5 rise to 1, even when the after time is 0.
    EXPECT_EQ(SlowWatch({60000, 300000, 1, 0}, 10, false).window_ms, 60000);
    EXPECT_EQ(SlowWatch({60000, 0, 1, 0}, 10, false).window_ms, 1);
    EXPECT_EQ(SlowWatch({0, -5, 1, 0}, 10, false).window_ms, 1);
    EXPECT_EQ(SlowWatch(usual, 10, false).window_ms, 30000);
}

// A stream of calls: judge(ms, bytes(ms)) from `from` to `to` every `step`
// milliseconds, stopped at the first verdict.
struct Case {
    const char* name;
    SlowRule rule;
    std::uint64_t total;
    // Passed as SlowWatch's third argument; when true no verdict ever comes and nothing is
    // recorded.
    bool last;
    std::int64_t from, to, step;
    std::function<std::uint64_t(std::int64_t)> bytes;
    std::int64_t verdict_at;  // -1: none
    std::string words;
};

TEST(SlowWatch, JudgesSampleStreams)
{
    // rate(n) gives the byte count after ms at n bytes a second, so rate(100000) at 60000 ms is
    // 6000000; still stays at 5000 bytes, so nothing new ever arrives.
    const auto rate = [](std::uint64_t per_second) {
        return [per_second](std::int64_t ms) { return static_cast<std::uint64_t>(ms) * per_second / 1000; };
    };
    const auto still = [](std::int64_t) { return std::uint64_t{5000}; };
    // In the third case, at 120000 ms 36000000 of 1e9 bytes have come at 300000 B/s (293 KB/s), so
    // 964000000 bytes need about 3213 s, shown as 54 min, beyond 20 min. In "a limit in seconds",
    // 10000 B/s at 1000 ms leaves 999990000 bytes, 99999 s, about 1667 min.
    const Case cases[] = {
        {"nothing came", usual, 1000000000, false, 0, 100000, 1000, still, 60000, "nothing came over the last 30 s"},
        {"too slow", usual, 1000000000, false, 0, 100000, 1000, rate(100000), 60000,
         "too slow (98 KB/s over the last 30 s, under 256 KB/s after 60 s)"},
        {"would take too long, first judged at 120 s", usual, 1000000000, false, 90000, 120000, 30000,
         rate(300000), 120000, "would take about 54 min more (293 KB/s over the last 30 s; more than 20 min in all)"},
        {"a window above the after time is the after time", {60000, 300000, 262144, 0}, 1000000000, false, 0,
         100000, 1000, rate(100000), 60000, "too slow (98 KB/s over the last 60 s, under 256 KB/s after 60 s)"},
        {"a speed equal to the limit is not too slow", {2000, 1000, 1000, 0}, 1000000, false, 0, 10000, 100,
         rate(1000), -1, ""},
        {"a speed just under the limit is", {2000, 1000, 1001, 0}, 1000000, false, 0, 10000, 100, rate(1000), 2000,
         "too slow (1 KB/s over the last 1 s, under 1 KB/s after 2 s)"},
        {"calls under 100 ms apart are judged all the same", {1000, 500, 1000, 0}, 1000000, false, 0, 5000, 40,
         still, 1000, "nothing came over the last 500 ms"},
        {"the last source is never left", usual, 1000000000, true, 0, 200000, 1000, still, -1, ""},
        {"both limits off", {60000, 30000, 0, 0}, 1000000000, false, 0, 200000, 1000, still, -1, ""},
        {"all bytes already there", {1000, 500, 0, 1500}, 1000, false, 0, 10000, 100,
         [](std::int64_t ms) { return 1000 + static_cast<std::uint64_t>(ms); }, -1, ""},
        {"a limit in seconds", {1000, 500, 0, 90000}, 1000000000, false, 0, 10000, 100, rate(10000), 1000,
         "would take about 1667 min more (10 KB/s over the last 500 ms; more than 90 s in all)"},
        {"a limit in milliseconds", {1000, 500, 0, 1500}, 1000000, false, 0, 10000, 100, rate(100000), 1000,
         "would take about 1 min more (98 KB/s over the last 500 ms; more than 1500 ms in all)"},
        {"nothing before the after time, whatever the speed", {5000, 500, 1000, 0}, 1000000, false, 0, 4900, 100,
         still, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlowWatch watch(c.rule, c.total, c.last);
        std::int64_t verdict_at = -1;
        // Calls stop at the first true, and until then decided must stay false.
        for (std::int64_t ms = c.from; ms <= c.to; ms += c.step) {
            if (watch.judge(ms, c.bytes(ms))) {
                verdict_at = ms;
                break;
            }
            EXPECT_FALSE(watch.decided);
        }
        EXPECT_EQ(verdict_at, c.verdict_at);
        EXPECT_EQ(watch.words, c.words);
        EXPECT_EQ(watch.decided, c.verdict_at >= 0);
        // With last set, or both limits off (no bytes per second and no max time), judge keeps no
        // samples.
        if (c.last || (c.rule.bytes_per_second <= 0 && c.rule.max_ms <= 0)) {
            EXPECT_TRUE(watch.samples.empty()) << "nothing is recorded";
        }
        // The queue holds about one window, its samples at least 100 ms apart.
        for (std::size_t i = 1; i < watch.samples.size(); ++i) {
            EXPECT_GE(watch.samples[i].first - watch.samples[i - 1].first, 100);
        }
        // At least 100 ms apart, samples across one window number at most window_ms / 100 + 1; the
        // bound allows one more.
        EXPECT_LE(watch.samples.size(), static_cast<std::size_t>(watch.window_ms / 100 + 2));
    }
}

TEST(SlowWatch, AVerdictIsFinal)
{
    SlowWatch watch({1000, 500, 1000, 0}, 1000000, false);
    EXPECT_FALSE(watch.judge(0, 0));
    // With no new bytes, nothing came over the 500 ms window once the 1000 ms after time is
    // reached.
    EXPECT_TRUE(watch.judge(1000, 0));
    const std::string words = watch.words;
    EXPECT_EQ(words, "nothing came over the last 500 ms");
    const auto samples = watch.samples;
    // After a verdict judge returns true for any input, even an earlier time, and changes neither
    // words nor samples.
    EXPECT_TRUE(watch.judge(0, 0));
    EXPECT_TRUE(watch.judge(999999, 999999999));
    EXPECT_EQ(watch.words, words);
    EXPECT_EQ(watch.samples, samples);
}

TEST(SlowWatch, TheFrontIsTheNewestSampleAWindowOld)
{
    SlowWatch watch({1000, 500, 1000, 0}, 1000000, false);
    for (std::int64_t ms = 0; ms <= 900; ms += 100) {
        EXPECT_FALSE(watch.judge(ms, static_cast<std::uint64_t>(ms) * 2));
    }
    // At 900 ms the samples at 400 ms and later are kept: 400 is the newest
    // one at least 500 ms old.
    ASSERT_FALSE(watch.samples.empty());
    EXPECT_EQ(watch.samples.front().first, 400);
    // 2 bytes a millisecond is 2000 a second: never too slow.
    EXPECT_FALSE(watch.judge(1000, 2000));
    // A time that went backwards is recorded.
    EXPECT_FALSE(watch.judge(950, 2000));
    EXPECT_EQ(watch.samples.back().first, 950);
}

} // namespace
