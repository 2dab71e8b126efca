// Installing the files of another game that this game needs, from one
// source (a downloaded file or a place the player picked), into the shared
// place of the family folder where every game of the family finds them.
#ifndef ORVEX_SETUP_JOBS_INSTALL_ONE_H
#define ORVEX_SETUP_JOBS_INSTALL_ONE_H

#include "orvex/setup/setup_records.h"

#include <string>

namespace orvex::sdl {

// The message of a need the game cannot install (it has no install_hook).
inline constexpr const char* kCannotInstallNeed = "this game can't install it";

// Hands the need's install_hook to orvex::install_needed_files, which
// claims the needed game's place in the family folder (for the game
// `folder_key`), lets the hook fill it from `source`, records it (with
// `source_sha256` and `source_name` when known) and puts it in place.
// The hook's progress goes on to `progress` with its fraction mapped onto
// the rest of the bar after `base` (0 to 1).
// Ok: the files' folder and "<need_name>'s game files are installed.".
// Another setup holding the place: "another setup is installing them
// (<why>)", at once and without waiting. A hook stopped through its
// progress: stopped. Otherwise the installer's message ("the files could
// not be installed" when the hook gave none); without a hook
// kCannotInstallNeed. The detail stays empty. Runs on the caller's thread.
InstallResult install_one(const Need& need, bool all_users_family, const std::string& folder_key,
                          const std::string& source, const std::string& source_sha256,
                          const std::string& source_name, const ProgressCallback& progress, double base);

} // namespace orvex::sdl

#endif
