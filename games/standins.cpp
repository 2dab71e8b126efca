#include "games/standins.h"

namespace sdlfe::games {

namespace {

Done not_built(upgrades::update::Game game, const char* what)
{
    Done done;
    done.game = game;
    done.message = std::string("Nothing was changed: ") + what + " is not part of this build yet.";
    return done;
}

} // namespace

Done get_original(const std::string&, const std::vector<upgrades::update::CatalogGame::Original>&,
                  const std::vector<std::string>&, const std::string&, const StageProgress&, const Meter*, int, bool)
{
    return not_built(0, "getting the original game files");
}

HandOver take_over_older_copy(const std::string&, upgrades::update::Game, const std::string& older,
                              const std::function<void(const std::string&, const std::string&)>&)
{
    HandOver handover;
    handover.message = "the older copy at " + older + " stays";
    return handover;
}

bool trash_copy(const std::string&, upgrades::update::Game, const Removal&, std::string& error)
{
    error = "moving a copy to the trash is not part of this build yet";
    return false;
}

bool remove_game(const std::string&, upgrades::update::Game, std::string& error)
{
    error = "removing the launcher's copy is not part of this build yet";
    return false;
}

} // namespace sdlfe::games
