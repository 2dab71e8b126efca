// Stand-in, under the name and signature it will have, for the
// game-management operation the job bodies call and that is not built yet:
// getting a game's original files. It refuses without touching anything, in
// the words of a failed operation.
#ifndef GAMES_STANDINS_H
#define GAMES_STANDINS_H

#include <string>
#include <vector>

#include "games/done.h"
#include "games/install.h"
#include "games/meter.h"
#include "net/catalog_records.h"
#include "net/release_records.h"
#include "upgrades/run_games.h"

namespace sdlfe::games {

Done get_original(const std::string& program, const std::vector<upgrades::update::CatalogGame::Original>& sources,
                  const std::vector<std::string>& arguments, const std::string& folder, const StageProgress& progress,
                  const Meter* meter, int search_seconds, bool ask_shared);

} // namespace sdlfe::games

#endif
