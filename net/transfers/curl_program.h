#ifndef NET_TRANSFERS_CURL_PROGRAM_H
#define NET_TRANSFERS_CURL_PROGRAM_H

#include <filesystem>
#include <string>
#include <string_view>

namespace sdlfe {

// The curl program, by the kit's one rule (orvex::curl_path): a fixed list of
// places, never PATH. Empty when there is none.
std::filesystem::path find_curl();

// The host of an address, for log lines: "file" for a file:// address, the
// whole text when it has no "://", else what lies between "://" and the next
// "/" ("https://a.example/x" gives "a.example").
std::string host_of(std::string_view address);

// True only when KV3_LIVE_CHECK is exactly "1": a check run then asks the
// real addresses.
bool live_check();

} // namespace sdlfe

#endif
