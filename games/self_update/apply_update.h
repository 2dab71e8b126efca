// Putting a downloaded and checked launcher in place of the running one:
// an AppImage as one file, a portable copy file by file from its zip.
#ifndef GAMES_SELF_UPDATE_APPLY_UPDATE_H
#define GAMES_SELF_UPDATE_APPLY_UPDATE_H

#include <filesystem>
#include <string>
#include <vector>

namespace sdlfe {

struct UpdateApplied {
    bool ok = false;
    std::string message;  // the sentence for the player
    std::string detail;   // when ok: the program to start again
};

// One file the portable road moved in.
struct UpdateMove {
    std::filesystem::path target;  // where the new file is now
    std::filesystem::path aside;   // where the file that stood there went
    bool moved_aside = false;
};

// Puts the downloaded package `file` in place. `sha256` is the hash its
// checked download kept: the file is hashed again first, and one that no
// longer matches is not used. A name ending in ".zip" (any case) takes the
// portable road into launcher_folder(); anything else replaces the file
// update_target() names, which must be an existing ".AppImage".
UpdateApplied apply_update(const std::string& file, const std::string& sha256);

// The portable road: unpacks the zip into "<folder>/.launcher-update" and
// moves every file into `folder`, "kv3launcher" last, each replaced file
// kept aside under ".update-old" until the end. The moves are journalled in
// `folder` before the first one, so that a start after a crash finishes or
// undoes them (recover_portable_update).
UpdateApplied apply_portable_update(const std::string& zip, const std::string& folder);

// Puts the moved files back, last first, clears the staging folder and the
// journal when everything went back, and gives the failed result.
UpdateApplied undo_update(const std::vector<UpdateMove>& moves, const std::filesystem::path& staging,
                          const std::filesystem::path& folder, UpdateApplied result, const std::string& reason);

// The order of the portable road's moves: "kv3launcher" after every other
// path, the rest by path comparison.
bool launcher_last(const std::filesystem::path& a, const std::filesystem::path& b);

// At start, for a portable copy: an update that a crash cut short between
// its journal and its end is finished when every file was moved in, else
// undone. Nothing to do without a journal.
void recover_portable_update(const std::filesystem::path& folder);

} // namespace sdlfe

#endif
