#ifndef GAMES_REMOVAL_HOW_TO_REMOVE_H
#define GAMES_REMOVAL_HOW_TO_REMOVE_H

#include "upgrades/run_games.h"

#include <string>

namespace sdlfe::games {

// How a copy of a game that the launcher did not install can go.
struct Removal {
    // 0: nothing for the launcher to carry out (its own install, no program,
    // or a copy the player must delete: `words` says why); 1: a Windows
    // uninstaller; 2: an AppImage or app bundle that can go to the trash.
    int kind = 0;
    std::string target;  // the uninstaller, or the AppImage or bundle
    std::string words;   // why the launcher leaves it to the player
};

// Judges the copy whose program is `program`; `game` is its place in this
// run's games table. Looks at the files on disk only.
Removal how_to_remove(const std::string& program, upgrades::update::Game game);

// The game's program inside what the player picked: an app bundle's
// Contents/MacOS program, the program in a folder or in its <key> subfolder,
// the picked file itself when it is the program or an AppImage, else the
// program beside it. Empty when there is none.
std::string program_in(const std::string& path, upgrades::update::Game game);

} // namespace sdlfe::games

#endif
