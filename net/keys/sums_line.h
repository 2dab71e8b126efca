// The SHA-256 that a release's SHA256SUMS gives for one file, as sha256sum
// writes it in text or binary mode.
#ifndef NET_KEYS_SUMS_LINE_H
#define NET_KEYS_SUMS_LINE_H

#include <string>

namespace upgrades::update {

// The lower-cased SHA-256 of the first line naming `file_name` exactly, or
// "" when none does. A line counts when it is longer than 65 characters and
// starts with 64 hexadecimal digits (either case) and a space; its name is
// the rest after one '*' or space, if there is one. One carriage return at a
// line's end is cut. "<hash>  a.zip" and "<HASH> *a.zip" both name a.zip;
// "<hash>\ta.zip" names nothing.
std::string sums_line(const std::string& text, const std::string& file_name);

} // namespace upgrades::update

#endif
