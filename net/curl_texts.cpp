// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/curl_texts.h"

#include <cstdlib>

namespace sdlfe {

std::string curl_error_text(std::string_view captured, int code)
{
    // Trailing line endings go first, so the checks below see only the message.
    std::string_view text = captured;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    // Removes curl's prefix and then a leading parenthesized code, so "curl: (6) Could not resolve
    // host: x" becomes "Could not resolve host: x".
    if (text.substr(0, 6) == "curl: ") text.remove_prefix(6);
    if (!text.empty() && text.front() == '(') {
        size_t const close = text.find(") ");
        if (close != std::string_view::npos) text.remove_prefix(close + 2);
    }
    // Empty output gives the exit code instead, for example "curl stopped (28)".
    if (text.empty()) return "curl stopped (" + std::to_string(code) + ")";
    return std::string(text);
}

bool is_file_address(std::string_view address)
{
    return address.substr(0, 7) == "file://";
}

bool local_test_mark(std::string_view address)
{
    // Only a loopback address with an explicit port counts, and only while the variable is set.
    return std::getenv("KV3_DOWNLOAD_LOCAL_HTTP") != nullptr &&
           address.substr(0, 17) == "http://127.0.0.1:";
}

std::string curl_protocols(std::string_view address)
{
    // The leading "=" sets exactly this protocol in curl's protocol list: file addresses get only
    // file, test addresses only http, everything else only https.
    if (is_file_address(address)) return "=file";
    if (local_test_mark(address)) return "=http";
    return "=https";
}

}  // namespace sdlfe
