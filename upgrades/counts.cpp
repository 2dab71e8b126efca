#include "upgrades/counts.h"

#include "net/ask.h"
#include "net/user_agent.h"

#include <cstdio>

namespace sdlfe {

std::string count_value(const std::string& text)
{
    std::string value = text.substr(0, 40);
    for (char& c : value) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.';
        if (!plain) {
            c = '_';
        }
    }
    return value.empty() ? "unknown" : value;
}

std::string counts_url(const std::string& address, const std::string& kind, const std::string& game,
                       const std::string& from, const std::string& to, const std::string& via,
                       const std::string& src)
{
    const std::string from_value = kind == "install" ? std::string() : count_value(from);
    return address + (address.find('?') == std::string::npos ? "?" : "&") + "kind=" + count_value(kind) +
           "&game=" + count_value(game) + "&from=" + from_value + "&to=" + count_value(to) +
           "&launcher=" + count_value(launcher_version()) + "&via=" + count_value(via) + "&src=" + count_value(src);
}

void send_count(std::string request)
{
    std::string answer;
    std::string error;
    if (ask_url(request, 3, answer, error, false, false)) {
        std::printf("kv3: launcher: counts: sent %s\n", request.c_str());
    } else {
        std::printf("kv3: launcher: counts: not sent (%s): %s\n", error.c_str(), request.c_str());
    }
}

} // namespace sdlfe
