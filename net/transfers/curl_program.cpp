/*
 * Small curl helpers: locating the program through orvex, cutting the host out of an address for
 * log lines, and reading the KV3_LIVE_CHECK switch.
 */
#include "net/transfers/curl_program.h"

#include "orvex/process/curl_program.h"

#include <cstdlib>

namespace sdlfe {

std::filesystem::path find_curl()
{
    return orvex::curl_path();
}

std::string host_of(std::string_view address)
{
    if (address.starts_with("file://")) {
        return "file";
    }
    std::size_t scheme_end = address.find("://");
    if (scheme_end == std::string_view::npos) {
        return std::string(address);
    }
    std::string_view rest = address.substr(scheme_end + 3);
    return std::string(rest.substr(0, rest.find('/')));
}

bool live_check()
{
    const char* value = std::getenv("KV3_LIVE_CHECK");
    return value != nullptr && std::string_view(value) == "1";
}

} // namespace sdlfe
