#ifndef NET_STANDINS_H
#define NET_STANDINS_H

// Stand-ins for what later code will provide, under the names they will
// have. Each is the least the asks need; replace this header by the real
// ones when they land.

#include <string>

namespace sdlfe {

inline std::string user_agent() { return "KV3-Rewrought-launcher/2.4.1"; }

}  // namespace sdlfe

#endif
