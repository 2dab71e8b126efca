// Stand-ins, under the names and signatures they will have, for the
// game-management operations the job bodies call and that are not built
// yet: getting a game's original files, handing an older copy over, and
// removing a copy. Each refuses
// without touching anything, in the words of a failed operation.
#ifndef GAMES_STANDINS_H
#define GAMES_STANDINS_H

#include <functional>
#include <string>
#include <vector>

#include "games/done.h"
#include "games/how_to_remove.h"
#include "games/install.h"
#include "games/meter.h"
#include "net/catalog_records.h"
#include "net/release_records.h"
#include "upgrades/run_games.h"

namespace sdlfe::games {

Done get_original(const std::string& program, const std::vector<upgrades::update::CatalogGame::Original>& sources,
                  const std::vector<std::string>& arguments, const std::string& folder, const StageProgress& progress,
                  const Meter* meter, int search_seconds, bool ask_shared);

HandOver take_over_older_copy(const std::string& copy, upgrades::update::Game game, const std::string& older,
                              const std::function<void(const std::string&, const std::string&)>& install_moved);

bool trash_copy(const std::string& program, upgrades::update::Game game, const Removal& removal,
                std::string& error);

bool remove_game(const std::string& folder, upgrades::update::Game game, std::string& error);

} // namespace sdlfe::games

#endif
