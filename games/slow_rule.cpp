/*
 * Builds the download switch rule from settings given in whole seconds, turning each time limit
 * into milliseconds and dividing it by a factor that is 1 unless a local HTTP run sets
 * KV3_SWITCH_DIVIDE.
 */
#include "games/slow_rule.h"

#include "startup/settings.h"

#include <cmath>
#include <cstdlib>

namespace sdlfe::games {

namespace {

using own::SettingId;

std::int64_t whole_setting(SettingId id)
{
    // Drops any fraction, so a setting of 2.9 counts as 2.
    return static_cast<std::int64_t>(std::trunc(own::setting(id)));
}

std::int64_t time_divisor()
{
    const char* divide = std::getenv("KV3_SWITCH_DIVIDE");
    // The divisor applies only when both variables are set; an empty KV3_SWITCH_DIVIDE counts as
    // unset.
    if (divide == nullptr || divide[0] == '\0' || std::getenv("KV3_DOWNLOAD_LOCAL_HTTP") == nullptr) {
        return 1;
    }
    const long long number = std::strtoll(divide, nullptr, 10);
    // A text that is not a positive number, such as "abc" or "-3", gives 1, so the divisor is
    // never zero.
    return number > 0 ? number : 1;
}

} // namespace

orvex::SlowRule slow_rule()
{
    const std::int64_t divisor = time_divisor();
    orvex::SlowRule rule;
    // For example, 30 seconds with a divisor of 10 gives 30 * 1000 / 10 = 3000 ms.
    rule.after_ms = whole_setting(SettingId::download_switch_after_seconds) * 1000 / divisor;
    rule.window_ms = whole_setting(SettingId::download_switch_window_seconds) * 1000 / divisor;
    rule.bytes_per_second = whole_setting(SettingId::download_switch_bytes_per_second);
    rule.max_ms = whole_setting(SettingId::download_switch_max_seconds) * 1000 / divisor;
    return rule;
}

} // namespace sdlfe::games
