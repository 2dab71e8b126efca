// Getting a game's original files (the player's copy of the old game) for
// one game, in a fixed order: a copy another game of the family holds, the
// player's own copy on this computer, then a download from the catalog's
// sources, which the game's program looks at and installs. The launcher
// never places the files itself: every step that touches them is a setup
// ask of the game's program.
#ifndef GAMES_ORIGINALS_ORIGINAL_FILES_H
#define GAMES_ORIGINALS_ORIGINAL_FILES_H

#include "games/done.h"
#include "games/meter.h"
#include "games/originals/original_progress.h"
#include "games/install/unpack_package.h"
#include "net/homes/catalog_records.h"
#include "orvex/originals/slow_watch.h"

#include <string>
#include <system_error>
#include <vector>

namespace sdlfe::games {

using OriginalSources = std::vector<upgrades::update::CatalogGame::Original>;

// Gets the game's original files through its program `program`: "--shared"
// first when `ask_shared`, then "--search" (at most `search_seconds`) with
// "--look" and "--install" of what it found, then the download of
// `sources`. `arguments` go to both looks and to the download's install;
// `folder` (may be empty) is the games folder the files go to. `progress`
// (may be empty) hears the job's fraction and stage and stops it with
// false; `meter` (may be null) hears the download's bytes and the switch to
// the game's setup. Only ok, canceled, message and files (where the files
// are now) are set. Runs on the job thread.
Done get_original(const std::string& program, const OriginalSources& sources, const std::vector<std::string>& arguments,
                  const std::string& folder, const StageProgress& progress, const Meter* meter, int search_seconds,
                  bool ask_shared);

// Downloads the first source that arrives whole and matches its size and
// SHA-256 into `work_folder` (under the source's name), one source after
// the other; a source `rule` finds too slow is left for the next, the last
// one never. `file` gets the checked file ("" on failure); `canceled` says
// `progress` stopped it; each sentence on a source left for slowness is
// added to `left` (after "; "). Returns "" on success, "canceled", else the
// sources' failure texts joined with "; " ("no source listed" for none).
std::string fetch_sources(const OriginalSources& sources, const std::string& work_folder,
                          const orvex::SlowRule& rule, const FetchProgress& progress, std::string& file,
                          bool& canceled, std::string& left);

// Removes the downloaded `file` (when not empty), then the work folder's
// marker and the folder itself when nothing else is left in it. `ec` gets
// the last error; nothing stops on one.
void clear_originals_download(const std::string& file, const std::string& work_folder, std::error_code& ec);

} // namespace sdlfe::games

#endif
