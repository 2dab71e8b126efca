// Stand-ins, under the names they will have, for finding and judging the
// other copies of a game. They find nothing.
#ifndef GAMES_FOUND_COPIES_STANDINS_H
#define GAMES_FOUND_COPIES_STANDINS_H

#include "upgrades/run_games.h"

#include <string>
#include <vector>

namespace sdlfe::games {

// One copy of a game that the launcher did not install.
struct FoundCopy {
    std::string program = {};
    std::string version = {};
    std::string where = {};  // "its record" or "the family folder"
};

// The version of a copy's program: always empty here.
std::string copy_version(const std::string& program, upgrades::update::Game game, bool may_ask);

// The copies the family's records name, newest first: none here.
std::vector<FoundCopy> read_family_records(int i, const std::string& write_folder, bool search);

} // namespace sdlfe::games

#endif
