/*
 * Builds the rule for leaving a slow download source from four numeric launcher settings. Each
 * setting has any part after the point dropped, and the results go to orvex's rule builder
 * together with the names of two environment variables.
 */
#include "games/originals/slow_rule.h"

#include "orvex/originals/slow_rule_from.h"
#include "startup/settings.h"

#include <cmath>
#include <cstdint>

namespace sdlfe::games {

namespace {

using own::SettingId;

// Drops the part after the point, toward zero: 2.9 gives 2, and -2.9 gives -2.
std::int64_t whole_setting(SettingId id)
{
    return static_cast<std::int64_t>(std::trunc(own::setting(id)));
}

} // namespace

orvex::SlowRule slow_rule()
{
    return orvex::slow_rule_from_seconds(whole_setting(SettingId::download_switch_after_seconds),
                                         whole_setting(SettingId::download_switch_window_seconds),
                                         whole_setting(SettingId::download_switch_bytes_per_second),
                                         whole_setting(SettingId::download_switch_max_seconds),
                                         "KV3_SWITCH_DIVIDE", "KV3_DOWNLOAD_LOCAL_HTTP");
}

} // namespace sdlfe::games
