// Stand-ins for the catalog and the games table, under the names they will
// have: the least the screen model reads of them. Replace this header by the
// real ones when they land.
#ifndef UPGRADES_STANDINS_H
#define UPGRADES_STANDINS_H

#include "net/catalog_records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace upgrades::update {

// An index into this run's games table.
using Game = int;

// A game's short names, pointing into the table's own copy; valid for the
// rest of the process.
struct GameRow {
    const char* key = "";
    const char* name = "";
    const char* repo = "";
    const char* tag_prefix = "";
    const char* program = "";
};

// Makes `catalog`'s games, in its order, this run's table. The stand-in
// replaces any table in use; the tables it replaces stay alive.
bool publish_run_games(const Catalog& catalog);

std::size_t game_count();
inline Game to_game(int index) { return index; }
bool find_game(const std::string& key, Game& out);
// Both end the process with "games catalog: no game %zu this run (%zu)" for
// an index outside the table.
const CatalogGame& catalog_game(Game game);
const GameRow& game_row(Game game);

// This run's catalog, its games in the catalog's own order.
const Catalog& this_run_catalog();

} // namespace upgrades::update

#endif
