#ifndef UPGRADES_SELF_UPDATE_LAUNCHER_RECORDS_H
#define UPGRADES_SELF_UPDATE_LAUNCHER_RECORDS_H

#include "net/transfers/user_agent.h"

#include <string>

// The two records in the write folder that decide which count a start
// sends: the note a self-update leaves for the new launcher
// ("launcher-updated.txt") and the highest launcher version started there
// ("launcher-version.txt").
namespace sdlfe {

// Reads the self-update note and removes it, so it is reported once. True
// when it names a version updated to; the outputs are then set (first_home:
// the package came through the first release home). A missing note or an
// empty folder text leaves the outputs untouched.
bool read_launcher_updated(const std::string& write_folder, std::string& from, std::string& to, bool& first_home);

// Writes the self-update note for the next start: the version updated
// from, the one updated to, and whether the package came through the first
// release home. Nothing is written for an empty folder text, or when a
// version holds a control byte (it would forge a line).
void write_launcher_updated(const std::string& write_folder, const std::string& from, const std::string& to,
                            bool first_home);

// Keeps the highest version started with this write folder. 1 for a new
// install (no record, and the launcher never ran here), 2 for an update by
// hand (`version` newer than the record, which goes to `previous`), else 0.
// Nothing happens for an empty folder or version.
int note_launcher_version(const std::string& write_folder, bool ran_before, bool update_noted,
                          const std::string& version, std::string& previous);

} // namespace sdlfe

#endif
