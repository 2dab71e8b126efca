// The rules every curl run follows, the launcher's and the kit's alike.
#ifndef ORVEX_PROCESS_CURL_PROGRAM_H
#define ORVEX_PROCESS_CURL_PROGRAM_H

#include <string>
#include <string_view>
#include <vector>

namespace orvex {

// The curl program: the first of /usr/bin/curl, /bin/curl and
// /usr/local/bin/curl whose status (links followed) is a regular file; a
// path whose status cannot be read counts as absent. Empty when none is.
// PATH is never searched, so nothing in the environment can put another
// program in its place. Cheap enough to call for every transfer.
std::string curl_path();

// The start of every curl command line: the program, then "-q", which only
// works as the very first argument and keeps curl from reading the user's
// ~/.curlrc (which could add -k, a proxy, a header or another output file),
// then "--globoff", so that "{}" and "[]" in an address that came from a
// server are sent as they are instead of being expanded into many requests.
std::vector<std::string> curl_command(const std::string& curl);

// curl's message as a caller shows it: trailing line feeds and carriage
// returns are removed, then a leading "curl: ", then, when the text then
// begins with '(' and holds ") ", everything up to the first ") ". So
// "curl: (22) The requested URL returned error: 404\n" gives "The requested
// URL returned error: 404". Empty when nothing is left: each caller has its
// own words for that.
std::string clean_curl_text(std::string_view output);

// A test hook: when the environment variable `variable` names a file, each
// argument is appended to it followed by a line feed. Nothing happens when
// the variable is unset or empty, or the file cannot be opened.
void write_curl_arguments(const char* variable, const std::vector<std::string>& args);

} // namespace orvex

#endif
