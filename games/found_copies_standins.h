// Stand-ins, under the names they will have, for finding and judging the
// other copies of a game and the hand-over from the launcher's older copy.
// They find nothing and hand nothing over.
#ifndef GAMES_FOUND_COPIES_STANDINS_H
#define GAMES_FOUND_COPIES_STANDINS_H

#include "games/done.h"
#include "upgrades/run_games.h"

#include <functional>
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

// The new copy taking over from the older one: here the older copy stays.
HandOver take_over_older_copy(const std::string& new_copy, upgrades::update::Game game,
                              const std::string& older,
                              const std::function<void(const std::string&, const std::string&)>& moved_install);

} // namespace sdlfe::games

#endif
