#ifndef UPGRADES_RUN_GAMES_H
#define UPGRADES_RUN_GAMES_H

#include "net/homes/catalog_records.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// This run's games table: the launcher names a game by its index here, never
// by walking a catalog. Indices 0 to 5 are always kv3, qm, kv1, kv1r, osr and
// osrm; further catalog games follow, at most ten games in all, and a game
// keeps its index for the whole run, also when a newer catalog replaces the
// table.
//
// The table is replaced, never changed: readers on any thread take the
// current one with one atomic load, and every table made current stays
// alive to the end of the process, so a reference handed out stays valid
// (it keeps reading the table it came from).
namespace upgrades::update {

// The index of a game in this run's table.
using Game = int;

inline Game to_game(int index) { return index; }

// A game's short names, pointing into the table's own copy of its entry.
struct GameRow {
    const char* key = "";
    const char* name = "";
    const char* repo = "";
    const char* tag_prefix = "";
    const char* program = "";
};

struct RunGames {
    Catalog catalog = {};                        // the table's own copy; may hold games past the tenth
    std::vector<const CatalogGame*> games = {};  // into `catalog`; index i is Game i
    std::vector<GameRow> rows = {};              // one per entry of `games`
};

// At most this many games take part in a run.
constexpr std::size_t most_run_games = 10;

// A table of `catalog`: the six fixed games, then its other games in its
// order up to the tenth. Null, with `missing` the first fixed key it lacks,
// when it cannot be one.
std::unique_ptr<RunGames> make_run_games(const Catalog& catalog, std::string& missing);

// Makes the run's first table from `catalog`. False, changing nothing, when
// a table is current already or `catalog` lacks a fixed game.
bool set_run_games(const Catalog& catalog);

// Replaces the current table by one of the newer `catalog`: every game keeps
// its index (a game `catalog` drops stays, as it was) and new games take the
// free indices. With no table yet it is set_run_games. False when nothing
// was published.
bool publish_run_games(const Catalog& catalog);

// The current table; the built-in catalog's when none was set before.
const RunGames& this_run_games();
const Catalog& this_run_catalog();
// The current table's release homes, sorted by order.
const std::vector<Home>& this_run_homes();
std::size_t game_count();

// The first index whose key is `key`; false, `out` unchanged, when none.
bool find_game(const std::string& key, Game& out);

// Both end the program with "games catalog: no game <index> this run
// (<count>)" for an index outside the current table.
const CatalogGame& catalog_game(Game game);
const GameRow& game_row(Game game);

} // namespace upgrades::update

#endif
