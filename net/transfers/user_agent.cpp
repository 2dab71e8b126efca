/*
 * Turns the built-in version text into the agent name sent to servers.
 */
#include "net/transfers/user_agent.h"

#include "orvex/text/version_text.h"
#include "startup/version.h"

namespace sdlfe {

std::string launcher_version() { return orvex::strip_v(launcher_version_text); }

std::string user_agent()
{
    const std::string version = launcher_version();
    // An empty version gives the bare name rather than one ending in a slash.
    return version.empty() ? std::string("KV3-Rewrought-launcher") : "KV3-Rewrought-launcher/" + version;
}

}  // namespace sdlfe
