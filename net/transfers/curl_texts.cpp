/*
 * Turns curl's captured output into one message and picks, from an address's prefix, the single
 * protocol curl may use.
 */
#include "net/transfers/curl_texts.h"

#include "orvex/process/curl_program.h"

#include <cstdlib>

namespace sdlfe {

std::string curl_error_text(std::string_view captured, int code)
{
    std::string text = orvex::clean_curl_text(captured);
    // Nothing left after cleaning, say curl killed silently with code 28, gives "curl stopped
    // (28)".
    if (text.empty()) return "curl stopped (" + std::to_string(code) + ")";
    return text;
}

bool is_file_address(std::string_view address)
{
    return address.substr(0, 7) == "file://";
}

bool local_test_mark(std::string_view address)
{
    return std::getenv("KV3_DOWNLOAD_LOCAL_HTTP") != nullptr &&
           address.substr(0, 17) == "http://127.0.0.1:";
}

std::string curl_protocols(std::string_view address)
{
    if (is_file_address(address)) return "=file";
    if (local_test_mark(address)) return "=http";
    return "=https";
}

}  // namespace sdlfe
