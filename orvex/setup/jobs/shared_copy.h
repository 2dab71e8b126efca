// Filling the game's install folder from a copy of one of its known
// original sources that another game of the family already set up, so that
// the player is not asked for the source again. The setup window's shared
// copy job, run before it offers a download.
#ifndef ORVEX_SETUP_JOBS_SHARED_COPY_H
#define ORVEX_SETUP_JOBS_SHARED_COPY_H

#include "orvex/finder/file_probes.h"
#include "orvex/originals/shared_original.h"
#include "orvex/setup/setup_records.h"

#include <string>
#include <vector>

namespace orvex::sdl::detail {

// The setup's own folders, never taken as another game's copy: the options'
// in_use, `target`, and the user_folder's "install" when there is a
// user_folder; empty entries are kept as they are.
std::vector<std::string> own_folders(const SetupOptions& options, const std::string& target);

// Whether `folder` is a copy the game reads: its scan with `probes`
// recognised something. Otherwise `message` is set to "the copied files are
// not a copy the game reads". Writes nothing; an exception of a probe's
// check passes out.
bool check_copied(const FileProbes& probes, const std::string& folder, std::string& message);

// Copies another family game's copy of one of `sources` into the game's
// target (install_folder of `chosen` and the files_folder), after claiming
// a chosen folder for the game's folder_key (refused: the claim's own words
// as the message). Each copied file is checked against its source and the
// whole copy with check_copied before it is put in place with its manifest
// and source record; `progress` hears "Copying the game files" with the
// fraction and the file, and false stops the copy.
//   done: ok, "copied from " + the other game's folder, the target as folder;
//   stopped: "Stopped. Nothing was changed.";
//   no sources or no other game's copy: neither flag, no message;
//   otherwise what went wrong, as shared_copy_files words it.
// The folder is empty unless ok, the detail always.
InstallResult shared_copy(const Game& game, const std::vector<SourceFiles>& sources, const std::string& chosen,
                          const SetupOptions& options, const ProgressCallback& progress);

} // namespace orvex::sdl::detail

#endif
