// Putting a game's new copy in the place of its installed one while the old
// copy still runs, carrying the player's own entries across.
#ifndef ORVEX_UPDATE_APPLY_NEW_COPY_SWAP_H
#define ORVEX_UPDATE_APPLY_NEW_COPY_SWAP_H

#include <string>
#include <vector>

namespace orvex {

// Puts the copy at `new_copy` (a folder, or a file such as an AppImage) in
// the place of `installed`. True means that `installed` now holds the new
// copy plus the carried entries and that the old copy is gone (or waits,
// marked, as "<installed>.old" for remove_left_old_copy when it could not
// be removed).
//
// A folder goes through its two siblings (update_siblings.h): it is copied
// as it is into "<installed>.new" (marked), the carried entries (plain entry
// names of the player's, directly inside `installed`) move into it, it is
// flushed to the disk, the old copy is marked, and the two change names in
// one step; the old copy then goes. Where the file system cannot exchange
// two names, `installed` becomes "<installed>.old" and the new sibling takes
// its name, and repair_interrupted_update puts the old copy back should the
// process end in between. A file is copied to "<installed>.new" and renamed
// over `installed` in one step; its ".old" is never touched.
//
// Only marked or empty folders and plain files at the siblings' names are
// cleared first, and never a folder holding a carried entry (the player's,
// which the repair could not bring back); anything else stops the swap as
// being in the way. An old copy that a carried entry was written into while
// the swap ran stays as "<installed>.old" for the repair at the next start. `program`
// (the program's path relative to the folder) is not needed: the mark, not
// the program, tells the update's own copies from a player's folder.
//
// On false `error` holds one lower-case clause, and `installed` holds the
// old copy with every carried entry.
bool put_new_copy_in_place(const std::string& new_copy, const std::string& installed, const std::string& program,
                           std::string& error, const std::vector<std::string>& carried);

} // namespace orvex

#endif
