#ifndef ORVEX_FILES_COPIES_PUT_IN_PLACE_H
#define ORVEX_FILES_COPIES_PUT_IN_PLACE_H

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace orvex {

// Replacing everything in a folder (the target) with a complete new copy
// that the caller filled and checked in another folder (the stage), by
// renames only, so that a crash at any point is finished or undone later
// (see swap_recovery.h).
//
// Two layouts, told apart by the stage's path:
// - inner: the stage is "<target>/.orvex-stage". The target's entries move
//   aside into "<target>/.orvex-old", the stage's entries move up, and the
//   marker "<target>/.orvex-filling.txt" journals the phase;
// - sibling: any other stage, such as "<target>.new". The stage and an
//   existing target trade names in one step (the target is never missing),
//   then the previous copy goes by "<target>.old", its own mark last. No
//   journal.
//
// The "own mark" is a file name whose presence shows that the target holds
// a copy the kit put there. A target without it is replaced only when it
// holds nothing but work names.
//
// Errors are POSIX errno values in the generic category.

inline constexpr const char* kStageName = ".orvex-stage";
inline constexpr const char* kOldName = ".orvex-old";
inline constexpr const char* kFillingMarkerName = ".orvex-filling.txt";
inline constexpr const char* kLockName = ".orvex-lock";

// What a failed inner swap needs to move back. It refers to the running
// swap's own data and lives only as long as that call.
struct SwapUndo {
    const std::vector<std::filesystem::path>& moved_up;
    const std::filesystem::path& target;
    const std::filesystem::path& stage;
    const std::vector<std::filesystem::path>& moved_aside;
};

// Puts the stage's copy in place of the target's. True when the new copy is
// in place and the marker is gone. The caller removes the stage when this
// fails.
//   ENOENT     the inner stage is not a folder; nothing changed
//   ENOTEMPTY  the target lacks the own mark and holds something of its
//              own; nothing changed
//   EACCES     the marker could not be written; undone
//   other      a rename's error; undone (what could not go back waits in
//              ".orvex-old" for the next recovery)
bool put_in_place(const std::string& stage, const std::string& target, const std::string& own_mark,
                  std::error_code& ec);

// The sibling swap. True when the stage has become the target. A
// "<target>.old" that is not the kit's (it holds something, without the own
// mark) stops the swap of an existing target before anything changes.
bool put_in_place_beside(const std::string& stage, const std::string& target, const std::string& own_mark,
                         std::error_code& ec);

// Moves back what a failed inner swap moved, in both directions. Moved-up
// entries go back to the stage, moved-aside ones to the target. Only an
// emptied ".orvex-old" is removed, with the marker; when something could not
// go back, both stay (phase "clear") for the next recovery. Always false.
bool undo_put_in_place(const SwapUndo& undo);

// Moves every entry of `from` but the work names into `to` (made when
// missing), replacing namesakes there, and records each moved name in
// `moved` when given. Stops at the first failed rename.
bool move_entries(const std::filesystem::path& from, const std::filesystem::path& to,
                  std::vector<std::filesystem::path>* moved, std::error_code& ec);

// True for ".orvex-stage", ".orvex-old", ".orvex-filling.txt" and
// ".orvex-lock", compared whole.
bool is_work_name(const std::filesystem::path& name);

// ".orvex-old", relative.
std::filesystem::path old_folder_name();

// Writes the marker with the phase ("clear" or "up") and flushes it and the
// folder to the disk before anything relies on it.
bool write_filling_marker(const std::filesystem::path& folder, const std::string& phase);

// True when ".orvex-filling.txt" in the folder is a regular file (links
// followed).
bool filling_marker_present(const std::string& folder);

// "<folder>/.orvex-lock" for an existing folder, else "<folder>.lock". Only
// a name: nothing takes or waits on it.
std::string lock_path(const std::string& folder);

// The target's text with `suffix` appended, beside the target even when
// the text ends in a slash: "games/kv1/" gives "games/kv1.new".
std::string beside(const std::string& target, const char* suffix);

}  // namespace orvex

#endif
