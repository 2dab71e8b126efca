// Small pieces that the kit's download code shares: where curl is, whether
// this is a test run, the host of an address for messages, a whole file, a
// file removed whatever is there.
#ifndef ORVEX_UPDATE_DOWNLOAD_DOWNLOAD_HELPERS_H
#define ORVEX_UPDATE_DOWNLOAD_DOWNLOAD_HELPERS_H

#include <filesystem>
#include <string>

namespace orvex::sdl {

// The curl program (orvex::curl_path): the first of "/usr/bin/curl",
// "/bin/curl" and "/usr/local/bin/curl" that is a regular file; empty when
// none is.
std::string find_curl();

// True when HEXFALL_KIT_TEST is exactly "1". "01", "1 " or "yes" are not a
// test run.
bool kit_test_run();

// The host part of an address, for messages: what follows the first "://"
// up to the first ':', '/', '?' or '#' (a port, a path, a query and a
// fragment are cut off), so "https://a.example:8443/x?y" gives "a.example"
// and "file:///x" gives "". An address without "://" comes back whole.
std::string url_host(const std::string& url);

// The file's bytes, unchanged; empty when it cannot be read.
std::string read_whole_file(const std::filesystem::path& path);

// Removes the file (or empty folder) if it is there; a failure is left
// unsaid, for a part or a leftover whose absence is only tidier.
void remove_quietly(const std::filesystem::path& path);

} // namespace orvex::sdl

#endif
