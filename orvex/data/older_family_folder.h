// The older family-folder layout: each game's folders under "Tallowsoft"
// where the current layout has "Hexfall", and moving such a folder into its
// current place in one rename.
#ifndef ORVEX_DATA_OLDER_FAMILY_FOLDER_H
#define ORVEX_DATA_OLDER_FAMILY_FOLDER_H

#include <cstdint>
#include <string>
#include <vector>

namespace orvex {

// What move_old_family_folder did.
struct OldFolderMove {
    // 0 nothing was moved, 1 the older folder now is the current one, 2 the
    // move failed and the older folder stays in use.
    std::int32_t outcome = 0;
    // For outcome 2, what failed.
    std::string message;
};

// The older place of a folder whose parent is "Hexfall": that folder's
// parent, "Tallowsoft" and the folder's own name, joined with '/'. Empty when
// the parent is named otherwise (the case counts). From the text alone.
// "/home/p/.local/share/Hexfall/Korvath 3" gives
// "/home/p/.local/share/Tallowsoft/Korvath 3".
std::string older_family_folder(const std::string& usual);

// Renames the older folder `from` to the current place `to` when `from`
// holds something besides ".DS_Store" and the `kept` names, and `to` is
// missing or an empty folder. Data already in `to` is never touched; either
// the whole folder has its new name or it stays where it was.
OldFolderMove move_old_family_folder(const std::string& from, const std::string& to,
                                     const std::vector<std::string>& kept);

// Removes `folder` when it is an empty folder, then its parent when that is
// now empty, up to `levels` folders in all.
void remove_empty_folders(const std::string& folder, int levels);

} // namespace orvex

#endif
