#include "upgrades/standins.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace upgrades::update {

namespace {

struct RunGames {
    Catalog catalog;
    std::vector<GameRow> rows;
};

std::mutex games_lock;
std::atomic<const RunGames*> current{nullptr};

const RunGames& this_run_games()
{
    static const RunGames none;
    const RunGames* table = current.load(std::memory_order_acquire);
    return table ? *table : none;
}

} // namespace

bool publish_run_games(const Catalog& catalog)
{
    std::lock_guard<std::mutex> hold(games_lock);
    // Kept to the end of the process: rows and references handed out stay
    // valid after a newer table replaces theirs.
    static std::vector<std::unique_ptr<RunGames>> published;
    auto* table = published.emplace_back(std::make_unique<RunGames>(RunGames{catalog, {}})).get();
    for (const CatalogGame& game : table->catalog.games) {
        table->rows.push_back(GameRow{game.key.c_str(), game.name.c_str(), game.repo.c_str(),
                                      game.tag_prefix.c_str(), game.program.c_str()});
    }
    current.store(table, std::memory_order_release);
    return true;
}

std::size_t game_count() { return this_run_games().rows.size(); }

bool find_game(const std::string& key, Game& out)
{
    const RunGames& table = this_run_games();
    for (std::size_t i = 0; i < table.catalog.games.size(); ++i) {
        if (table.catalog.games[i].key == key) {
            out = static_cast<Game>(i);
            return true;
        }
    }
    return false;
}

const CatalogGame& catalog_game(Game game)
{
    const RunGames& table = this_run_games();
    if (game < 0 || static_cast<std::size_t>(game) >= table.rows.size()) {
        std::fprintf(stderr, "games catalog: no game %zu this run (%zu)\n", static_cast<std::size_t>(game),
                     table.rows.size());
        std::abort();
    }
    return table.catalog.games[static_cast<std::size_t>(game)];
}

const GameRow& game_row(Game game)
{
    catalog_game(game);
    return this_run_games().rows[static_cast<std::size_t>(game)];
}

const Catalog& this_run_catalog() { return this_run_games().catalog; }

} // namespace upgrades::update
