/*
 * Thin wrappers that the download code shares. Curl's location is passed through and the test-run
 * switch is read from the environment. A host is cut from an address, and a file is read or
 * removed, with a failure turned into an empty result or silence instead of an error.
 */
#include "orvex/update/download/download_helpers.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

#include "orvex/files/io/whole_file.h"
#include "orvex/process/curl_program.h"

namespace orvex::sdl {

std::string find_curl()
{
    return curl_path();
}

bool kit_test_run()
{
    const char* value = std::getenv("HEXFALL_KIT_TEST");
    return value != nullptr && std::string_view(value) == "1";
}

std::string url_host(const std::string& url)
{
    const std::size_t scheme_end = url.find("://");
    if (scheme_end == std::string::npos) {
        return url;
    }
    const std::size_t start = scheme_end + 3;
    const std::size_t end = url.find_first_of(":/?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string read_whole_file(const std::filesystem::path& path)
{
    std::string text;
    if (!orvex::read_whole_file(path.string(), &text)) {
        return {};
    }
    return text;
}

void remove_quietly(const std::filesystem::path& path)
{
    // The error_code overload keeps remove from throwing, and its result is dropped.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace orvex::sdl
