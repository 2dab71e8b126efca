/*
 * Gives the seconds a status ask gets, and lets the KV3_STATUS_SECONDS environment variable
 * override the setting.
 */
#include "games/programs/status_seconds.h"

#include <climits>
#include <cstdlib>

namespace sdlfe::games {

int status_seconds(double setting)
{
    if (const char* text = std::getenv("KV3_STATUS_SECONDS")) {
        long long seconds = 0;
        // Only leading digits count: "12s" gives 12, while "abc" or "0" gives 0 and falls back to
        // the setting.
        for (const char* c = text; *c >= '0' && *c <= '9'; ++c) {
            seconds = seconds * 10 + (*c - '0');
            if (seconds > INT_MAX) {
                seconds = INT_MAX;
                break;
            }
        }
        if (seconds > 0) {
            return static_cast<int>(seconds);
        }
    }
    return static_cast<int>(setting);
}

} // namespace sdlfe::games
