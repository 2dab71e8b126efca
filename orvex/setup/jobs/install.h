// Turning what a look found into the game's files: played where it is, or
// copied by the game's own copy_files_hook into a folder the setup claims,
// which is then recorded (its manifest and, for a known original file, its
// source record). The setup window's INSTALL job.
#ifndef ORVEX_SETUP_JOBS_INSTALL_H
#define ORVEX_SETUP_JOBS_INSTALL_H

#include "orvex/finder/found.h"
#include "orvex/setup/setup_records.h"

#include <string>

namespace orvex::sdl::detail {

// Where the game's files go: `files_folder` when no folder was chosen, else
// the chosen folder's subfolder "install" ("/g" gives "/g/install").
std::string install_folder(const std::string& chosen, const std::string& files_folder);

// The folder from which `found` is played where it is, or an empty text when
// it has to be copied. Only an installed copy (kind 1) is ever played in
// place: the options' files_folder itself when the copy was found straight
// in it (the same folder however it is reached); otherwise, unless it is the
// setup's own download or a folder was chosen, the game's
// play_in_place_hook answer (none without the hook). Writes nothing; an
// exception of the hook passes out.
std::string in_place_folder(const Game& game, const Found& found, const std::string& chosen,
                            const SetupOptions& options, bool downloaded);

// Installs `found` for the game. Played in place (in_place_folder): ok, the
// folder, nothing claimed, copied or written, `progress` not called.
// Without a copy_files_hook: "Nothing was copied: this game cannot install
// from here.". A chosen folder is claimed for the game's folder_key first
// (refused: "Nothing was copied: " + the claim's words + "."); a claim that
// succeeded stays, whatever follows. The hook gets the Found, the target
// (install_folder), the game's folder (the game_folder_hook's answer, else
// the target's marked parent or the user_folder) and `progress` unchanged;
// its result is taken whole and a failure returned as it is. When its files
// are in the target (its folder empty or the target), the target gets its
// manifest ("Recording the files" reported per file through `progress`,
// whose answer cannot stop it) and, when `found`'s `where` is a regular
// file whose SHA-256 names one of the game's `sources`, a source record. A
// record that cannot be written leaves the install ok and says why in
// `detail`: "the record of the files could not be written: " and the
// reason, after the hook's own detail and "; ". Exceptions of the game's
// hooks pass out.
InstallResult install(const Game& game, const Found& found, const std::string& chosen, const SetupOptions& options,
                      const ProgressCallback& progress, bool downloaded);

} // namespace orvex::sdl::detail

#endif
