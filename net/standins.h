#ifndef NET_STANDINS_H
#define NET_STANDINS_H

// Stand-ins for what the catalog code will provide
// (their types and functions, under the names they will have). Each is the
// least the asks need; replace this header by the real ones when they land.

#include "net/catalog_records.h"

#include <string>
#include <vector>

namespace upgrades::update {

// The homes of the catalog in use. No catalog is loaded yet: none.
inline std::vector<Home> const& this_run_homes()
{
    static std::vector<Home> const* const homes = new std::vector<Home>();
    return *homes;
}

}  // namespace upgrades::update

namespace sdlfe {

inline std::string user_agent() { return "KV3-Rewrought-launcher/2.4.1"; }

}  // namespace sdlfe

#endif
