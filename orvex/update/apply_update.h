// Putting a downloaded update in the place of the running copy of a game
// built on the kit, and arranging for the game to start again updated.
#ifndef ORVEX_UPDATE_APPLY_UPDATE_H
#define ORVEX_UPDATE_APPLY_UPDATE_H

#include "orvex/update/update_source.h"

#include <string>

namespace orvex::sdl {

struct ApplyResult {
    bool updated = false;  // the new copy is in place
    std::string backup;    // the backup made before the update; empty when none was made
    std::string message;   // one sentence for the player
};

// Applies the package (whose checksum the download matched) to the running
// copy of `kind` (a CopyKind as a number), blocking on the caller's thread:
//  1. can_update_itself must agree; then the place (copy_place).
//  2. A folder copy first has an update that stopped part way put right and
//     the copies an update left beside it cleared (their notes go to
//     standard output and the user folder's update log); an old
//     copy that is not this game's stops the update. An AppImage copy takes
//     only a package that is an AppImage.
//  3. The names the source backs up (its `backup_hook`, else `backup`) are
//     backed up from `user_folder` (kind "update", the 5 newest kept); a
//     backup an earlier try made before it failed (noted in the user
//     folder's "orvex-update-backup.txt") is removed once this one is made.
//  4. A folder copy: the package is unpacked into "unpacked" beside it (an
//     AppImage by its extractor, anything else as an archive; a stale
//     "unpacked" is cleared first only in the game's update work folder,
//     elsewhere it is in the way), the package removed, the portable mark carried, and the new copy put in place with
//     the source's carried entries; the program is made executable. An
//     AppImage copy: the package is made executable and put in place.
//  5. The finished-update note goes into `user_folder` (from the source's
//     tag to `new_tag`, `from_github`, `counts_address`, the source's agent).
//  6. Unless the game restarts itself, a detached shell waits for this
//     process to end and starts the program (the folder copy's program, the
//     AppImage) with the source's `arguments`.
// A failed step leaves the installed copy as it was; a backup already made
// stays and is named in the result, and the next try's backup takes its
// place (so tries that fail never push older backups out).
ApplyResult apply_update(const UpdateSource& source, int kind, const std::string& user_folder,
                         const std::string& package, bool from_github, const std::string& new_tag,
                         const std::string& counts_address);

}  // namespace orvex::sdl

#endif
