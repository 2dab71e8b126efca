// What both the start of a game and its update do first to a folder copy:
// an update that stopped part way is put right and the copies an update
// left beside the folder are cleared.
#ifndef ORVEX_UPDATE_APPLY_FOLDER_COPY_REPAIR_H
#define ORVEX_UPDATE_APPLY_FOLDER_COPY_REPAIR_H

#include <filesystem>
#include <string>
#include <vector>

namespace orvex::sdl {

// repair_interrupted_update, then remove_left_old_copy and
// remove_left_new_copy, on the folder copy at `place` (whose program is
// `program` inside it) with the source's `carried` names; each note they
// give is printed as an update line and, when `user_folder` is not empty,
// written to its update log: the player reads there where an entry of
// theirs went. True when something stays at "<place>.old" (not this game's,
// holding an entry of the player's, or it could not be removed): an update
// must not go on then.
bool repair_folder_copy(const std::filesystem::path& place, const std::string& program,
                        const std::vector<std::string>& carried, const std::string& user_folder);

}  // namespace orvex::sdl

#endif
