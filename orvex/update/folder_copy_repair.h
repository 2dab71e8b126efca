// What both the start of a game and its update do first to a folder copy:
// an update that stopped part way is put right and the old copy an update
// left beside the folder is cleared.
#ifndef ORVEX_UPDATE_FOLDER_COPY_REPAIR_H
#define ORVEX_UPDATE_FOLDER_COPY_REPAIR_H

#include <filesystem>
#include <string>
#include <vector>

namespace orvex::sdl {

// repair_interrupted_update, then remove_left_old_copy, on the folder copy
// at `place` (whose program is `program` inside it) with the source's
// `carried` names; each note they give is printed as an update line. True
// when something stays at "<place>.old" (not this game's, or it could not
// be removed): an update must not go on then.
bool repair_folder_copy(const std::filesystem::path& place, const std::string& program,
                        const std::vector<std::string>& carried);

}  // namespace orvex::sdl

#endif
