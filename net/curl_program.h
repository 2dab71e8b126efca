// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef NET_CURL_PROGRAM_H
#define NET_CURL_PROGRAM_H

#include <filesystem>
#include <string>
#include <string_view>

namespace sdlfe {

// The curl program: the first of /usr/bin/curl, /bin/curl and
// /usr/local/bin/curl that is a regular file (links followed). PATH is never
// searched, so nothing in the environment can put another program in its
// place. Empty when there is none. Cheap enough to call for every transfer.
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
