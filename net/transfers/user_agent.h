#ifndef NET_TRANSFERS_USER_AGENT_H
#define NET_TRANSFERS_USER_AGENT_H

#include <string>

namespace sdlfe {

// The launcher's version without its "v": "2.4.1".
std::string launcher_version();

// What every ask tells the server it is: "KV3-Rewrought-launcher/2.4.1",
// or the name alone when the version is empty.
std::string user_agent();

}  // namespace sdlfe

#endif
