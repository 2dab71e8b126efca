// The text of "seen.txt": per game key, the version whose release notes the
// player was last offered. No state; any thread.
#ifndef UPGRADES_NOTES_SEEN_FILE_H
#define UPGRADES_NOTES_SEEN_FILE_H

#include <map>
#include <string>

namespace upgrades::update {

// The entries of a seen.txt text. Lines end at line feeds only: a carriage
// return stays part of the version. A line without a tab is passed over;
// the key is the text before its first tab, the version all after it,
// untrimmed; a later line for a key replaces an earlier one.
std::map<std::string, std::string> read_seen_text(const std::string& text);

// One line "<key>\t<version>\n" per entry with a version, in key order.
// An entry that would forge a line or a field of its own (a line feed
// anywhere, a tab or another control byte in its key) is left out.
std::string seen_text(const std::map<std::string, std::string>& seen);

} // namespace upgrades::update

#endif
