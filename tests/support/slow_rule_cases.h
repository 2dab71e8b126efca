// The test hook of a slow-source rule (the launcher's and the kit's): with
// the default settings (60 s, 30 s, 256 KiB/s, 1200 s), a divisor variable
// shortens the three times only while the local test server's variable is
// set, and any text that is no positive number leaves them whole.
#ifndef TESTS_SUPPORT_SLOW_RULE_CASES_H
#define TESTS_SUPPORT_SLOW_RULE_CASES_H

#include "orvex/originals/slow_watch.h"
#include "tests/support/env_var.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kv3test {

// `rule` reads the settings at their defaults; `local_value` is what the
// local server's variable is set to when it is set.
inline void expect_times_divided_only_for_the_local_server(const std::function<orvex::SlowRule()>& rule,
                                                          const std::string& divide_variable,
                                                          const std::string& local_variable,
                                                          const std::string& local_value)
{
    struct Case {
        std::optional<std::string> divide;
        bool local;
        std::int64_t after_ms, window_ms, max_ms;
    };
    const Case cases[] = {
        {std::nullopt, true, 60000, 30000, 1200000},
        {"10", false, 60000, 30000, 1200000},
        {"10", true, 6000, 3000, 120000},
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.divide.value_or("(unset)") + (c.local ? " with" : " without") + " the local server");
        const EnvVar divide(divide_variable, c.divide);
        const EnvVar local(local_variable, c.local ? std::optional<std::string>(local_value) : std::nullopt);
        const orvex::SlowRule made = rule();
        EXPECT_EQ(made.after_ms, c.after_ms);
        EXPECT_EQ(made.window_ms, c.window_ms);
        EXPECT_EQ(made.bytes_per_second, 262144) << "the speed is never divided";
        EXPECT_EQ(made.max_ms, c.max_ms);
    }
}

} // namespace kv3test

#endif
