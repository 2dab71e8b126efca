/*
 * Builds the slow-source rule from a fresh copy of the kit settings. Each setting is widened to 64
 * bits and passed to slow_rule_from_seconds along with the names of the two environment variables
 * used for local test runs.
 */
#include "orvex/update/originals/slow_rule.h"

#include "orvex/originals/slow_rule_from.h"
#include "orvex/update/settings/kit_settings.h"

#include <cstdint>

namespace orvex::sdl {

orvex::SlowRule slow_rule()
{
    const orvex::KitSettings settings = orvex::kit_settings();
    return orvex::slow_rule_from_seconds(
        std::int64_t{settings.download_switch_after_seconds}, std::int64_t{settings.download_switch_window_seconds},
        std::int64_t{settings.download_switch_bytes_per_second}, std::int64_t{settings.download_switch_max_seconds},
        "ORVEX_SWITCH_DIVIDE", "ORVEX_LOCAL_HTTP");
}

}  // namespace orvex::sdl
