/*
 * Turns settings given in seconds into a SlowRule in milliseconds. The three times are divided by
 * a number read from the environment, but only when the local-test variable is also set. The speed
 * threshold passes through unchanged.
 */
#include "orvex/originals/slow_rule_from.h"

#include "orvex/text/saturating.h"

#include <cstdlib>
#include <string_view>

namespace orvex {

namespace {

// Gives 1 unless both variables are set and the divide variable reads as a positive number. For
// example, "4" with the local variable set gives 4, while "0", "-2" or a word gives 1.
std::int64_t time_divisor(const char* divide_variable, const char* local_variable)
{
    const char* divide = std::getenv(divide_variable);
    if (divide == nullptr || divide[0] == '\0' || std::getenv(local_variable) == nullptr) {
        return 1;
    }
    std::string_view text = divide;
    long long number = 0;
    if (!read_saturated(text, number) || number <= 0) {
        return 1;
    }
    return number;
}

} // namespace

SlowRule slow_rule_from_seconds(std::int64_t after_s, std::int64_t window_s, std::int64_t bytes_per_second,
                                std::int64_t max_s, const char* divide_variable, const char* local_variable)
{
    const std::int64_t divisor = time_divisor(divide_variable, local_variable);
    SlowRule rule;
    // Multiplying before dividing keeps fractions of a second. For example, 30 s with divisor 4
    // gives 30000 / 4 = 7500 ms.
    rule.after_ms = after_s * 1000 / divisor;
    rule.window_ms = window_s * 1000 / divisor;
    rule.bytes_per_second = bytes_per_second;
    rule.max_ms = max_s * 1000 / divisor;
    return rule;
}

} // namespace orvex
