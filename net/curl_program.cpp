// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/curl_program.h"

#include <cstdlib>
#include <system_error>

namespace sdlfe {

std::filesystem::path find_curl()
{
    static const char* const places[] = {"/usr/bin/curl", "/bin/curl", "/usr/local/bin/curl"};
    for (const char* place : places) {
        std::error_code ec;
        // ec keeps a failed status check from throwing; that place is then skipped.
        if (std::filesystem::is_regular_file(place, ec)) {
            return place;
        }
    }
    return {};
}

std::string host_of(std::string_view address)
{
    if (address.starts_with("file://")) {
        return "file";
    }
    std::size_t scheme_end = address.find("://");
    if (scheme_end == std::string_view::npos) {
        // For example, "a.example/x" is returned whole.
        return std::string(address);
    }
    std::string_view rest = address.substr(scheme_end + 3);
    return std::string(rest.substr(0, rest.find('/')));
}

bool live_check()
{
    const char* value = std::getenv("KV3_LIVE_CHECK");
    // Any other value, such as "true" or "01", gives false.
    return value != nullptr && std::string_view(value) == "1";
}

} // namespace sdlfe
