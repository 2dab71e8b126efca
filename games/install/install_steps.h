// The steps the two install roads share once a package is unpacked.
#ifndef GAMES_INSTALL_INSTALL_STEPS_H
#define GAMES_INSTALL_INSTALL_STEPS_H

#include "upgrades/install_marker.h"

#include <filesystem>
#include <string>

namespace sdlfe::games {

// "Nothing was installed: " + why + ".".
std::string nothing_installed(const std::string& why);

// Writes the install record into the staged copy. False with `error` set
// (the reason for the player) when it cannot be written.
bool write_install_record(const std::filesystem::path& staged, const upgrades::update::InstallMarker& record,
                          std::string* error);

// Removes a marked staging folder; nothing when it carries no marker.
void clear_staged(const std::filesystem::path& staged);

// A swap that could not put everything back leaves ".rewrought-old" in the
// game's folder; while it is there the staged copy in ".rewrought-part" may
// hold the only other half, so it stays. `error` gets the refusal text.
bool old_swap_left(const std::filesystem::path& folder, std::string* error);

// The game's folder's ".rewrought-part" cleared, unless a swap's
// ".rewrought-old" is still there.
void clear_part(const std::filesystem::path& folder);

} // namespace sdlfe::games

#endif
