// Whether a folder holds anything besides the family's own small files,
// before a game is put there or the folder is taken as a game's.
#ifndef ORVEX_FILES_FOLDERS_FOREIGN_ENTRIES_H
#define ORVEX_FILES_FOLDERS_FOREIGN_ENTRIES_H

#include <string>
#include <vector>

namespace orvex {

// The first entry of `folder` (in listing order) that is none of ".DS_Store",
// "rewrought-game.txt", "rewrought-games.txt", "rewrought-game-folder.txt", a
// name "orvex-...txt" of 6 or more bytes, one of `allowed` (exact, letter case
// counts), the entry named `skip` or the same file as `folder`/`skip` (an
// absolute `skip` stands for itself; empty: none); empty
// when there is none. *unreadable (when given) tells whether the folder could
// not be listed; a name without a text comes back as "(a name outside this
// program's code page)".
std::string foreign_entries(const std::string& folder, const std::string& skip,
                            const std::vector<std::string>& allowed, bool* unreadable);

} // namespace orvex

#endif
