// What a game's folder holds beyond its manifest: files a player or a mod
// added, which replacing the folder with a new copy would throw away.
#ifndef ORVEX_FILES_FOLDERS_FOREIGN_FILES_H
#define ORVEX_FILES_FOLDERS_FOREIGN_FILES_H

#include <cstddef>
#include <string>
#include <vector>

namespace orvex {

// The files under `folder` that its "rewrought-files.sha256" does not name,
// as relative names with '/', in walk order, at most `most` of them. Never
// listed: folders, symbolic links, ".DS_Store" at any depth, the manifest,
// and at the top the kit's notes ("orvex-*.txt"), the family's marks,
// "rewrought-game.txt" and "portable.txt" in any letter case. An entry whose
// first part is one of `carried` is the player's: skipped and not entered.
// A manifest that is missing, unreadable, malformed or empty sets
// *no_manifest and gives nothing; a walk that failed part way (or a name
// without a text) sets *incomplete and gives what was found until then.
// Both flags are cleared first; either may be null.
std::vector<std::string> files_not_in_manifest(const std::string& folder, const std::vector<std::string>& carried,
                                               std::size_t most, bool* no_manifest, bool* incomplete);

} // namespace orvex

#endif
