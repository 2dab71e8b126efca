// Copies of a game that the launcher did not install but the family's
// records name, judged by their program's version stamp or status answer.
#ifndef GAMES_INSTALL_FOUND_COPIES_H
#define GAMES_INSTALL_FOUND_COPIES_H

#include "games/programs/game_status.h"
#include "upgrades/run_games.h"

#include <string>
#include <vector>

namespace sdlfe::games {

// One copy of a game found through the family's records.
struct FoundCopy {
    std::string program = {};  // the program file
    std::string version = {};  // a tag of the game, or the version part of one
    std::string where = {};    // "its record" or "the family folder"
};

// The status answer is about `game`: its kit key, or for a game without
// one any game but the main game and the expansion (whose programs answer
// for other games' folders too).
bool status_names_game(const orvex::GameStatus& status, upgrades::update::Game game);

// The version of the copy whose program is `program`: its version stamp when
// that is one of the game's (its tag prefix and a digit), without starting
// it; else, when it may be asked, the version its status gives (10 s), or
// "unknown" for a status of the game without one. Empty for anything that
// cannot be judged: no regular file, a stamp of another game, a status of
// another game, no stamp when it may not be asked.
std::string copy_version(const std::string& program, upgrades::update::Game game, bool may_ask);

// Whether a copy's program may be started to ask its version: always for
// the catalog games; for the main game, the expansion and kv1 only when it
// is an AppImage, since their own programs carry a version stamp and any
// other program is not ours.
bool may_ask_copy(const std::string& program, upgrades::update::Game game);

// Adds the program to `list` as a copy of `game` found `where`, unless it is
// there already, the launcher installed it (an install record beside or
// above it), or its version is not one of the game's tags (alone or behind
// the tag prefix). May ask the program its status when `may_ask` is set.
void add_found_copy(std::vector<FoundCopy>& list, upgrades::update::Game game, const std::string& program,
                    const std::string& where, bool may_ask);

// The copies of game `i` that the family's records name, newest first:
// the program record in the game's write folder (when that is given), then,
// when `search` is set, the game's folder in each family folder (beside the
// portable folder, the recorded root, the default one). Equal versions keep
// the order they were found in.
std::vector<FoundCopy> read_family_records(int i, const std::string& write_folder, bool search);

} // namespace sdlfe::games

#endif
