/*
 * Fills in the game-management operation that is not built yet with a Done that changes nothing
 * and names the missing operation in its message.
 */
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
    // Every argument is ignored, and game 0 is reported because no argument says which game was
    // meant.
    return not_built(0, "getting the original game files");
}

} // namespace sdlfe::games
