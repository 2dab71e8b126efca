/*
 * Tests slow_rule, which builds a SlowRule from the current kit settings, and SlowWatch, which
 * judges a download against that rule. The first test hands the shared case helper the environment
 * variable that divides times and the one that marks the local test server. The second sets the
 * switch settings, checks their conversion from seconds to milliseconds, and shows that the watch
 * clamps a long window to the after time.
 */
#include "orvex/update/originals/slow_rule.h"

#include "orvex/update/settings/kit_settings.h"

#include "tests/support/env_var.h"
#include "tests/support/slow_rule_cases.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

using kv3test::EnvVar;

TEST(KitSlowRule, TimesAreDividedOnlyForTheLocalTestServer)
{
    // Resets to the defaults, so settings set by an earlier test cannot change the rule.
    orvex::set_kit_settings(orvex::KitSettings{});
    kv3test::expect_times_divided_only_for_the_local_server(orvex::sdl::slow_rule, "ORVEX_SWITCH_DIVIDE",
                                                            "ORVEX_LOCAL_HTTP", "");
}

TEST(KitSlowRule, ComesFromTheCurrentSettingsAndTheWatchCutsALongWindow)
{
    // Holds the divide variable unset while this object lives, so the times come through
    // undivided.
    const EnvVar divide("ORVEX_SWITCH_DIVIDE", std::nullopt);
    orvex::KitSettings settings;
    settings.download_switch_after_seconds = 15;
    settings.download_switch_window_seconds = 300;
    settings.download_switch_bytes_per_second = 0;
    settings.download_switch_max_seconds = 7200;
    orvex::set_kit_settings(settings);
    // The rule is taken before the settings are reset, so the checks below show that slow_rule
    // copies the values as they are when it is called.
    const orvex::SlowRule rule = orvex::sdl::slow_rule();
    orvex::set_kit_settings(orvex::KitSettings{});
    // Seconds become milliseconds: 15 s gives 15000 and 7200 s gives 7200000.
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
        // Samples from 0 through 14000 ms that bring no bytes do not yet count as slow.
        EXPECT_FALSE(watch.judge(ms, 0)) << ms;
    }
    // At exactly 15000 ms the watch judges the source slow, and words holds the reason that is
    // shown.
    EXPECT_TRUE(watch.judge(15000, 0));
    EXPECT_EQ(watch.words, "nothing came over the last 15 s");
}

}  // namespace
