/*
 * Holds the process-wide table of games for this run. A table is a copy of a catalog plus pointers
 * to its games: the six fixed keys first, then the rest in catalog order up to most_run_games,
 * with rows of C strings into those same games. The table is set once by set_run_games, or built
 * from the built-in catalog on first read. publish_run_games may replace it while keeping every
 * index's key. Tables are published through an atomic pointer and never freed, so references
 * handed out stay valid. Writers serialise on games_lock, and readers load with acquire.
 */
#include "upgrades/run_games.h"

#include "net/homes/catalog_homes.h"
#include "upgrades/catalog/builtin_catalog.h"
#include "upgrades/catalog/catalog_reader.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace upgrades::update {

namespace {

// This order fixes the Game indices 0 to 5.
constexpr const char* fixed_keys[] = {"kv3", "qm", "kv1", "kv1r", "osr", "osrm"};

// Serialises every change of the current table; readers never take it.
std::mutex games_lock;
// A release store pairs with the acquire load in this_run_games, so a reader sees the finished
// table.
std::atomic<const RunGames*> current_table{nullptr};

// The transfers build before this table and ask it for the release homes
// through the look-up named here.
const bool homes_named = (sdlfe::set_catalog_homes_source(&this_run_homes), true);

// The first game with the key wins; a later duplicate is never found.
const CatalogGame* game_of(const Catalog& catalog, const std::string& key)
{
    for (const CatalogGame& game : catalog.games) {
        if (game.key == key) {
            return &game;
        }
    }
    return nullptr;
}

bool in_table(const RunGames& table, const std::string& key)
{
    return std::any_of(table.games.begin(), table.games.end(),
                       [&key](const CatalogGame* game) { return game->key == key; });
}

// Fills the free indices from the table's catalog, in its order, and makes
// the rows.
void finish_table(RunGames& table)
{
    for (const CatalogGame& game : table.catalog.games) {
        if (table.games.size() >= most_run_games) {
            break;
        }
        if (!in_table(table, game.key)) {
            // The pointers and rows point into the table's own catalog, so that catalog must not
            // change after finish_table.
            table.games.push_back(&game);
        }
    }
    for (const CatalogGame* game : table.games) {
        // Row i describes games[i], so a row index is a Game index.
        table.rows.push_back(GameRow{game->key.c_str(), game->name.c_str(), game->repo.c_str(),
                                     game->tag_prefix.c_str(), game->program.c_str()});
    }
}

// Makes `table` current, under the games lock. It is kept to the end of the
// process: neither it nor the table it replaces is ever freed.
const RunGames& make_current(std::unique_ptr<RunGames> table)
{
    // Reachable to the end, and never destroyed at exit, while another
    // thread may still read a table.
    static auto* const kept = new std::vector<std::unique_ptr<RunGames>>();
    // unique_ptr keeps the table's address stable as the vector grows.
    const RunGames* made = kept->emplace_back(std::move(table)).get();
    current_table.store(made, std::memory_order_release);
    return *made;
}

bool set_locked(const Catalog& catalog)
{
    // A relaxed load is enough under the lock. Once any table exists, including the lazily built
    // built-in one, setting fails.
    if (current_table.load(std::memory_order_relaxed) != nullptr) {
        return false;
    }
    std::string missing;
    std::unique_ptr<RunGames> table = make_run_games(catalog, missing);
    if (table == nullptr) {
        return false;
    }
    make_current(std::move(table));
    return true;
}

const RunGames& current_or_abort_index(Game game)
{
    const RunGames& table = this_run_games();
    // An out-of-range game aborts with a message rather than indexing past the table.
    if (game < 0 || static_cast<std::size_t>(game) >= table.games.size()) {
        std::fprintf(stderr, "games catalog: no game %zu this run (%zu)\n", static_cast<std::size_t>(game),
                     table.games.size());
        std::abort();
    }
    return table;
}

} // namespace

std::unique_ptr<RunGames> make_run_games(const Catalog& catalog, std::string& missing)
{
    auto table = std::make_unique<RunGames>();
    table->catalog = catalog;
    for (const char* key : fixed_keys) {
        const CatalogGame* game = game_of(table->catalog, key);
        if (game == nullptr) {
            // missing names the first absent fixed key, and no table is made.
            missing = key;
            return nullptr;
        }
        table->games.push_back(game);
    }
    finish_table(*table);
    return table;
}

bool set_run_games(const Catalog& catalog)
{
    std::lock_guard<std::mutex> hold(games_lock);
    return set_locked(catalog);
}

bool publish_run_games(const Catalog& catalog)
{
    std::lock_guard<std::mutex> hold(games_lock);
    const RunGames* now = current_table.load(std::memory_order_relaxed);
    if (now == nullptr) {
        return set_locked(catalog);
    }
    auto table = std::make_unique<RunGames>();
    table->catalog = catalog;
    // Games of the current table absent from the new catalog are carried over, so every old key
    // still exists after sorting.
    for (const CatalogGame* game : now->games) {
        if (game_of(table->catalog, game->key) == nullptr) {
            table->catalog.games.push_back(*game);
        }
    }
    sort_catalog(table->catalog);
    // Old keys are looked up in their old order, so index i keeps its key.
    for (const CatalogGame* game : now->games) {
        if (const CatalogGame* same = game_of(table->catalog, game->key)) {
            table->games.push_back(same);
        }
    }
    // On a count mismatch the current table stays unchanged.
    if (table->games.size() != now->games.size()) {
        return false;
    }
    finish_table(*table);
    make_current(std::move(table));
    return true;
}

const RunGames& this_run_games()
{
    // Fast path after the first table: no lock is taken.
    if (const RunGames* table = current_table.load(std::memory_order_acquire)) {
        return *table;
    }
    std::lock_guard<std::mutex> hold(games_lock);
    // Checked again under the lock, so two first readers don't both build a table.
    if (const RunGames* table = current_table.load(std::memory_order_relaxed)) {
        return *table;
    }
    std::string missing;
    std::unique_ptr<RunGames> table = make_run_games(builtin_catalog(), missing);
    if (table == nullptr) {
        // The process cannot run without the fixed games, so a built-in catalog lacking one
        // aborts.
        std::fprintf(stderr, "the built-in games catalog (games.json) has no %s\n", missing.c_str());
        std::abort();
    }
    return make_current(std::move(table));
}

const Catalog& this_run_catalog() { return this_run_games().catalog; }

const std::vector<Home>& this_run_homes() { return this_run_games().catalog.homes; }

std::size_t game_count() { return this_run_games().games.size(); }

bool find_game(const std::string& key, Game& out)
{
    const RunGames& table = this_run_games();
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        if (key == table.rows[i].key) {
            out = static_cast<Game>(i);
            return true;
        }
    }
    return false;
}

const CatalogGame& catalog_game(Game game)
{
    // Aborts on a bad index through current_or_abort_index before dereferencing.
    return *current_or_abort_index(game).games[static_cast<std::size_t>(game)];
}

const GameRow& game_row(Game game)
{
    return current_or_abort_index(game).rows[static_cast<std::size_t>(game)];
}

} // namespace upgrades::update
