// A newly installed copy of a game taking over from the launcher's older
// copy of it: what the player kept in the older one is carried over and
// checked before the older one goes.
#ifndef GAMES_INSTALL_OLDER_COPY_H
#define GAMES_INSTALL_OLDER_COPY_H

#include "games/done.h"
#include "upgrades/run_games.h"

#include <functional>
#include <string>

namespace sdlfe::games {

// Called with the older and the new path of a carried-over "install" entry.
using InstallMoved = std::function<void(const std::string& from, const std::string& to)>;

// Removes the launcher's older copy of `game` in `older` once the new copy
// in `fresh` answers its status for the game with its files ready and every
// entry the player kept in the older copy (its "install", music, video,
// files its file list does not name, inside its folders too) is in the new
// copy with the same files, or was copied there and checked. Any refusal
// leaves the older copy as it was, and its message ends with "stays". An
// older folder right inside the new one that no longer holds the game is
// looked for where a swap moves such a copy (<fresh>/.rewrought-older).
// Blocks while the new copy's program is asked (at most 20 s).
HandOver take_over_older_copy(const std::string& fresh, upgrades::update::Game game, const std::string& older,
                              const InstallMoved& install_moved = {});

} // namespace sdlfe::games

#endif
