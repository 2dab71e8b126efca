/*
 * Both functions ignore their arguments and return an empty string or an empty list.
 */
#include "games/found_copies_standins.h"

namespace sdlfe::games {

std::string copy_version(const std::string&, upgrades::update::Game, bool) { return {}; }

std::vector<FoundCopy> read_family_records(int, const std::string&, bool) { return {}; }

} // namespace sdlfe::games
