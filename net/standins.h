// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef NET_STANDINS_H
#define NET_STANDINS_H

// Stand-ins for what the catalog, release-list and sources code will provide
// (their types and functions, under the names they will have). Each is the
// least the asks need; replace this header by the real ones when they land.

#include <string>
#include <vector>

namespace upgrades::update {

// One release home of the games catalog.
struct Home {
    std::string key;
    std::string releases;  // the release-list address template: "{repo}", "{count}"
    int order = 0;
};

// What one release-list address answered.
struct Answer {
    std::string text;
    std::string error;
    unsigned char first_home = 0;
    unsigned char unsigned_sums_allowed = 0;
};

// The homes of the catalog in use. No catalog is loaded yet: none.
inline std::vector<Home> const& this_run_homes()
{
    static std::vector<Home> const* const homes = new std::vector<Home>();
    return *homes;
}

// Whether a home may serve SHA256SUMS without a signature. With no sources
// record loaded the list of such prefixes is empty: never.
inline bool unsigned_sums_allowed(std::string const&) { return false; }

}  // namespace upgrades::update

namespace sdlfe {

inline std::string user_agent() { return "KV3-Rewrought-launcher/2.4.1"; }

}  // namespace sdlfe

#endif
