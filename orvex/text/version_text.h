#ifndef ORVEX_TEXT_VERSION_TEXT_H
#define ORVEX_TEXT_VERSION_TEXT_H

#include <string>

namespace orvex {

// "v2.4.1" -> "2.4.1": a leading "v" goes only when a digit follows it;
// "version", "v", "V1" and "" come back unchanged.
std::string strip_v(const std::string& text);

// The version part of a release tag: the run of digits and dots after the
// tag's last 'v' or 'V' (or at its start when it has none), trailing dots
// removed. "kv3-v1.2.3-beta" gives "1.2.3", "release-1.2" gives "". The
// result is not checked: "v1..2" gives "1..2", which the comparison refuses.
std::string version_in_tag(const std::string& tag);

// Compares two dotted versions part by part, a missing part counting as 0:
// -1 when a is older, 0 when equal, 1 when newer, and -2 when either is not
// a version text (parts of 1 to 9 digits joined by single dots, nothing else).
int compare_version_texts(const std::string& a, const std::string& b);

}  // namespace orvex

#endif
