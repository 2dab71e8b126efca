// Whether a place holds a copy of the game's original files: a folder, a
// disc image, an archive, or a plain file that stands for its folder. The
// setup window's look job; it writes nothing.
#ifndef ORVEX_SETUP_LOOK_LOOK_H
#define ORVEX_SETUP_LOOK_LOOK_H

#include "orvex/finder/found.h"
#include "orvex/setup/setup_records.h"

#include <string>

namespace orvex::sdl::detail {

// The Found names this game: something was found (`kind` not 0) and its
// `game` equals the Game's `key` byte for byte.
bool names_game(const Found& found, const Game& game);

// Looks at `where` for a copy of the game and puts what was found into
// `*found`, replacing all of it. `picked` is empty, or a plain file the
// player picked that stands for its folder `where`: the game's look_hook is
// asked about it first. Then, unless that found the game, `where` is
// scanned with the game's probes, reporting through `progress` (titled
// "Looking into " and the place's name; false stops the scan; an empty one
// is never asked), and when the scan neither found this game nor was
// stopped, the look_hook is asked about `where`.
//
// The result is ok when the Found names this game. A stopped scan says
// "Stopped. Nothing was changed.". Otherwise its message is the game's
// why_not_hook answer (about `picked`, then `where`), or the kit's own: "No
// copy of <name> was found in <place>.", then a space and the first line of
// the scan's report, its leading spaces cut and a full stop added unless it
// ends in one, "!" or "?". The place is the last part of `picked`, else of
// `where`; `where` whole when that part is empty ("/media/cd/"). The
// result's folder and detail stay empty. A look_hook or why_not_hook that
// throws counts as no answer; an exception of a probe's check passes out.
InstallResult look(const Game& game, const std::string& where, const std::string& picked, Found* found,
                   const ProgressCallback& progress);

// The game's look_hook answer about `path`, or an empty Found: without the
// hook, when it answers false or throws, and when its answer's `game` is not
// the Game's `key`. A found answer without a `where` gets `path`.
Found scan_path(const Game& game, const std::string& path);

} // namespace orvex::sdl::detail

#endif
