/*
 * Builds the download switch rule from the current kit settings, turning second counts into
 * milliseconds.
 */
#include "orvex/update/slow_rule.h"

#include "orvex/text/saturating.h"
#include "orvex/update/kit_settings.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace orvex::sdl {

namespace {

std::int64_t time_divisor()
{
    const char* divide = std::getenv("ORVEX_SWITCH_DIVIDE");
    // The divisor applies only when ORVEX_LOCAL_HTTP is also set. Unset, empty, unreadable or
    // non-positive values give 1.
    if (divide == nullptr || divide[0] == '\0' || std::getenv("ORVEX_LOCAL_HTTP") == nullptr) {
        return 1;
    }
    std::string_view text = divide;
    long long number = 0;
    if (!orvex::read_saturated(text, number) || number <= 0) {
        return 1;
    }
    return number;
}

}  // namespace

orvex::SlowRule slow_rule()
{
    const orvex::KitSettings settings = orvex::kit_settings();
    const std::int64_t divisor = time_divisor();
    orvex::SlowRule rule;
    // Example: a divisor of 60 turns the default 60 seconds into 1000 ms. The byte rate below is
    // never divided.
    rule.after_ms = std::int64_t{settings.download_switch_after_seconds} * 1000 / divisor;
    rule.window_ms = std::int64_t{settings.download_switch_window_seconds} * 1000 / divisor;
    rule.bytes_per_second = settings.download_switch_bytes_per_second;
    rule.max_ms = std::int64_t{settings.download_switch_max_seconds} * 1000 / divisor;
    return rule;
}

}  // namespace orvex::sdl
