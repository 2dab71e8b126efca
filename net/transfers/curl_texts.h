#ifndef NET_TRANSFERS_CURL_TEXTS_H
#define NET_TRANSFERS_CURL_TEXTS_H

#include <string>
#include <string_view>

namespace sdlfe {

// curl's message as the player and the log see it: trailing carriage returns
// and line feeds, a leading "curl: " and a leading "(NN) " are removed, so
// "curl: (22) The requested URL returned error: 404\n" gives
// "The requested URL returned error: 404". When nothing is left the text is
// "curl stopped (CODE)".
std::string curl_error_text(std::string_view captured, int code);

// True for an address that starts with "file://".
bool is_file_address(std::string_view address);

// The test hook for plain http to this computer: KV3_DOWNLOAD_LOCAL_HTTP is
// present (any value) and the address starts with "http://127.0.0.1:".
bool local_test_mark(std::string_view address);

// The value of curl's "--proto" for an address: "=file" for a file://
// address, "=http" when the local test mark is set, else "=https".
std::string curl_protocols(std::string_view address);

}  // namespace sdlfe

#endif
