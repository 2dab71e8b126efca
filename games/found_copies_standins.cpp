#include "games/found_copies_standins.h"

namespace sdlfe::games {

std::string copy_version(const std::string&, upgrades::update::Game, bool) { return {}; }

std::vector<FoundCopy> read_family_records(int, const std::string&, bool) { return {}; }

HandOver take_over_older_copy(const std::string&, upgrades::update::Game, const std::string& older,
                              const std::function<void(const std::string&, const std::string&)>&)
{
    HandOver handover;
    handover.message = "the older copy at " + older + " stays";
    return handover;
}

} // namespace sdlfe::games
