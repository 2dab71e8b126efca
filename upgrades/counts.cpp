/*
 * Builds count addresses and sends count requests. The builders wrap orvex's count helpers and add
 * this launcher's version to each address, and the sender asks a URL once and logs the outcome.
 */
#include "upgrades/counts.h"

#include "net/transfers/ask.h"
#include "net/transfers/user_agent.h"
#include "orvex/update/notes/counts_query.h"

#include <cstdio>

namespace sdlfe {

std::string count_value(const std::string& text)
{
    return orvex::count_value(text);
}

std::string counts_url(const std::string& address, const std::string& kind, const std::string& game,
                       const std::string& from, const std::string& to, const std::string& via,
                       const std::string& src)
{
    return orvex::counts_address(address, kind, game, from, to, launcher_version(), via, src);
}

void send_count(std::string request)
{
    std::string answer;
    std::string error;
    // The answer is not used: success or failure only picks the log line, which also shows the
    // error.
    if (ask_url(request, 3, answer, error, false, false)) {
        std::printf("kv3: launcher: counts: sent %s\n", request.c_str());
    } else {
        std::printf("kv3: launcher: counts: not sent (%s): %s\n", error.c_str(), request.c_str());
    }
}

} // namespace sdlfe
