#ifndef UPGRADES_VERSIONS_H
#define UPGRADES_VERSIONS_H

#include "orvex/text/version_text.h"

#include <cstdint>
#include <string>
#include <vector>

// The small text rules of versions and release tags. No state; any thread.
namespace upgrades::update {

// "v2.4.1" -> "2.4.1"; "version", "v", "V1" and "" come back unchanged.
using orvex::strip_v;

// The number parts of a version text: from its first digit up to a "-",
// split at ".", ending at the first piece that is not all digits.
// "1.2.3-beta.4" -> 1, 2, 3; "2.4.1+7" -> 2, 4; "beta" -> nothing. A number
// too large for 64 bits reads as the largest one.
std::vector<std::int64_t> version_numbers(const std::string& text);

// 1 when a is newer, -1 when b is, 0 when equal ("1.2" equals "1.2.0"). A
// text without numbers is older than any text with them.
int compare_versions(const std::string& a, const std::string& b);

// "v" and three numbers, nothing else: "v1.2.3" yes; "v1.2", "v1.2.3-rc1" no.
bool is_launcher_tag(const std::string& tag);

// The version part of a release tag: after the first "v" that is followed by
// a digit and stands at the start or right after a "-". "pack-v1.0.2" ->
// "1.0.2", "av1-v2.0.0" -> "2.0.0"; a tag without one comes back whole.
std::string version_of_tag(const std::string& tag);

// compare_versions of the two tags' version parts.
int compare_tags(const std::string& a, const std::string& b);

// Both texts are given and the candidate's version is newer.
bool is_newer_tag(const std::string& current, const std::string& candidate);

// To the nearest whole MB (halves up): "12 MB", or "under 1 MB".
std::string size_text(std::uint64_t bytes);

} // namespace upgrades::update

#endif
