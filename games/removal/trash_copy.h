// Moving a copy of a game that the launcher did not install (an AppImage or
// an app bundle) to the desktop's trash.
#ifndef GAMES_REMOVAL_TRASH_COPY_H
#define GAMES_REMOVAL_TRASH_COPY_H

#include "games/removal/how_to_remove.h"
#include "upgrades/run_games.h"

#include <optional>
#include <string>

namespace sdlfe::games {

// How long `gio trash` may take before it is stopped.
inline constexpr int gio_trash_seconds = 60;

// Moves the package that `shown` (what the player was shown for the copy
// whose program is `program`) names into the freedesktop home trash, with
// its record in the trash's "info" folder; where it cannot be moved there
// (another file system), hands it to `gio trash` (stopped after
// gio_trash_seconds or when the launcher closes). An item or record of the
// same name is never replaced: the name gets ".2", ".3", ... With
// `own_trash` given (a scripted run's), the package is moved into that
// folder instead.
// False with `error` set: "it is not where it was" (the copy changed since
// it was shown), "its uninstaller is for Windows", "there is no home
// folder", "it could not be moved to the trash", "it is still there: close
// the game and try again".
bool trash_copy(const std::string& program, upgrades::update::Game game, const Removal& shown,
                const std::optional<std::string>& own_trash, std::string& error);

} // namespace sdlfe::games

#endif
