// Where in the family folder a game belongs that the Windows setup put into
// one of the Windows program folders.
#ifndef ORVEX_UPDATE_WINDOWS_SETUP_COPY_PLACE_H
#define ORVEX_UPDATE_WINDOWS_SETUP_COPY_PLACE_H

#include "orvex/update/update_source.h"

#include <string>

namespace orvex::sdl {

// When `copy_folder` is one of the setup's folders (a name of the source's
// `setup_folder_names` inside ProgramW6432, ProgramFiles,
// ProgramFiles(x86) or LOCALAPPDATA's "Programs", tried in that order; the
// same folder on disk, or the same normal path when either is missing), the
// family folder for this install (orvex::family_folder_for) joined with the
// source's `family_folder_name`. When the recorded family folder is passed
// over, the reason is printed as "orvex: update: <note>". "" without a
// match, without a family folder, or when either field is empty (or the
// folder name is no plain entry name).
std::string family_place_of_setup_copy(const UpdateSource& source, const std::string& copy_folder,
                                       bool for_all_users);

} // namespace orvex::sdl

#endif
