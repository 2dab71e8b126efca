// Installing or updating one game, from a release of its release list or
// from a package the player picked: unpacked into a staging folder beside
// the copy it replaces, given its file list and install record, then put in
// place whole. A failure never leaves a half-installed copy.
#ifndef GAMES_INSTALL_INSTALL_H
#define GAMES_INSTALL_INSTALL_H

#include "games/done.h"
#include "games/meter.h"
#include "games/install/unpack_package.h"
#include "net/homes/release_records.h"
#include "upgrades/run_games.h"

#include <filesystem>
#include <functional>
#include <string>

namespace sdlfe::games {

// Downloads the game's package of `release` for this computer (checked
// against the release's signed SHA256SUMS) and installs it: into `folder`
// itself, the game's own folder, when `own_folder`, else into
// `folder`/<key>, `folder` being the games folder. `progress` hears the
// whole job's fraction and stage (false cancels the download and the
// unpacking); `meter` (may be null) hears the download's bytes and the
// switch to checking. Runs on the job thread.
Done install_release(const std::string& folder, upgrades::update::Game game, const upgrades::update::Release& release,
                     const StageProgress& progress, const Meter* meter, bool own_folder);

// Installs the package `file` the player picked, whichever of this run's
// games it holds: into the folder `folder_for` answers for that game (may
// be empty, or answer ""), else into `games_folder`/<key>. `sha256` is the
// file's checked SHA-256 for the install record ("" when none was made).
Done install_file(const std::string& games_folder,
                  const std::function<std::string(upgrades::update::Game)>& folder_for, const std::string& file,
                  const std::string& sha256, const StageProgress& progress);

// Writes the staged copy's "rewrought-files.sha256" unless the package
// ships one; a failure is logged, not fatal.
void write_file_list(const std::filesystem::path& staged);

} // namespace sdlfe::games

#endif
