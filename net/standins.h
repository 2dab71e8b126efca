#ifndef NET_STANDINS_H
#define NET_STANDINS_H

// Stand-ins for what the catalog and release-list code will provide
// (their types and functions, under the names they will have). Each is the
// least the asks need; replace this header by the real ones when they land.

#include <string>

namespace upgrades::update {

// What one release-list address answered.
struct Answer {
    std::string text;
    std::string error;
    unsigned char first_home = 0;
    unsigned char unsigned_sums_allowed = 0;
};

}  // namespace upgrades::update

namespace sdlfe {

inline std::string user_agent() { return "KV3-Rewrought-launcher/2.4.1"; }

}  // namespace sdlfe

#endif
