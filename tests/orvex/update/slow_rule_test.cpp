/*
 * Checks orvex::sdl::slow_rule, which turns the current kit settings' download switch times into
 * milliseconds. Those times are divided by ORVEX_SWITCH_DIVIDE only while ORVEX_LOCAL_HTTP is set.
 * The test also checks that SlowWatch, built from such a rule, cuts a window longer than the after
 * time.
 */
#include "orvex/update/slow_rule.h"

#include "orvex/update/kit_settings.h"

#include "tests/support/env_var.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

using kv3test::EnvVar;

// Defaults give 60000, 30000 and 1200000 ms. A divisor of 60 gives 1000, 500 and 20000. "7 times"
// divides by its leading 7, truncating: 60000 / 7 = 8571. An empty, zero, negative or non-numeric
// divisor leaves the times undivided.
TEST(KitSlowRule, TimesAreDividedOnlyForTheLocalTestServer)
{
    struct Case {
        std::optional<std::string> divide;
        bool local;
        std::int64_t after_ms, window_ms, max_ms;
    };
    const Case cases[] = {
        {std::nullopt, true, 60000, 30000, 1200000},
        {"60", true, 1000, 500, 20000},
        {"60", false, 60000, 30000, 1200000},
        {"7 times", true, 8571, 4285, 171428},
        {"", true, 60000, 30000, 1200000},
        {"0", true, 60000, 30000, 1200000},
        {"-4", true, 60000, 30000, 1200000},
        {"fast", true, 60000, 30000, 1200000},
        // Too large for 64 bits: the largest divisor, so every time is 0
        // and nothing wraps.
        {"99999999999999999999", true, 0, 0, 0},
    };
    // The rule reads the process-wide settings, so they are set to the defaults first.
    orvex::set_kit_settings(orvex::KitSettings{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.divide.value_or("(unset)") + (c.local ? " with" : " without") + " the local server");
        const EnvVar divide("ORVEX_SWITCH_DIVIDE", c.divide);
        // Set to an empty value still counts as set for the local server.
        const EnvVar local("ORVEX_LOCAL_HTTP", c.local ? std::optional<std::string>("") : std::nullopt);
        const orvex::SlowRule rule = orvex::sdl::slow_rule();
        EXPECT_EQ(rule.after_ms, c.after_ms);
        EXPECT_EQ(rule.window_ms, c.window_ms);
        EXPECT_EQ(rule.bytes_per_second, 262144) << "the speed is never divided";
        EXPECT_EQ(rule.max_ms, c.max_ms);
    }
}

// Seconds in the settings become milliseconds (15 gives 15000), and a speed of 0 passes through
// unchanged.
TEST(KitSlowRule, ComesFromTheCurrentSettingsAndTheWatchCutsALongWindow)
{
    const EnvVar divide("ORVEX_SWITCH_DIVIDE", std::nullopt);
    orvex::KitSettings settings;
    settings.download_switch_after_seconds = 15;
    settings.download_switch_window_seconds = 300;
    settings.download_switch_bytes_per_second = 0;
    settings.download_switch_max_seconds = 7200;
    orvex::set_kit_settings(settings);
    const orvex::SlowRule rule = orvex::sdl::slow_rule();
    // Reset at once, so later tests see the default settings.
    orvex::set_kit_settings(orvex::KitSettings{});
    EXPECT_EQ(rule.after_ms, 15000);
    EXPECT_EQ(rule.window_ms, 300000);
    EXPECT_EQ(rule.bytes_per_second, 0);
    EXPECT_EQ(rule.max_ms, 7200000);

    // The rule's 300000 ms window is cut to the 15000 ms after time.
    orvex::SlowWatch watch(rule, 1000, false);
    EXPECT_EQ(watch.window_ms, 15000) << "the window is never longer than the after time";
    // So a source that brings nothing is judged at the after time, not
    // once five minutes of samples are in.
    for (std::int64_t ms = 0; ms < 15000; ms += 1000) {
        // Even with no bytes, each judge before 15000 ms answers false; the first true comes at
        // the after time.
        EXPECT_FALSE(watch.judge(ms, 0)) << ms;
    }
    EXPECT_TRUE(watch.judge(15000, 0));
    EXPECT_EQ(watch.words, "nothing came over the last 15 s");
}

}  // namespace
