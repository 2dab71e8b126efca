// What the launcher's own updates leave for a later start: old downloads in
// its temporary folders, and the replaced files of a portable copy that
// could not be removed while the old launcher ran.
#ifndef UPGRADES_SELF_UPDATE_UPDATE_LEFTOVERS_H
#define UPGRADES_SELF_UPDATE_UPDATE_LEFTOVERS_H

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sdlfe {

// The list of a portable copy's replaced files that wait for the next start.
inline constexpr const char* update_leftovers_name = ".launcher-update-old.txt";

// Removes the regular files (links followed) of `folder` itself, not below
// it, last written over an hour ago, and the folder when nothing else is
// left. With a marker, a folder without that file is not touched, and the
// marker goes with the folder. A missing folder is nothing to do; errors
// are not reported.
void remove_old_downloads(const std::filesystem::path& folder, const std::optional<std::string>& marker);

// Writes ".launcher-update-old.txt" in `folder`, one relative path a line,
// or removes it when `paths` is empty. A path holding a control byte is
// left out.
void write_update_leftovers(const std::filesystem::path& folder, const std::vector<std::string>& paths);

// The non-empty lines of ".launcher-update-old.txt" in `folder`, in order;
// none when it is missing.
std::vector<std::string> read_update_leftovers(const std::filesystem::path& folder);

} // namespace sdlfe

#endif
