/*
 * Holds one shared race check for the games table. It sets a six-game catalog, then three reader
 * threads run the look-ups in a loop while the calling thread publishes 200 newer catalogs. Any
 * reader that sees a table out of shape is counted as a fault. set_run_games is asserted to
 * succeed, so the check needs a process where no table exists yet.
 */
#ifndef TESTS_UPGRADES_RUN_GAMES_RACE_H
#define TESTS_UPGRADES_RUN_GAMES_RACE_H

#include "net/homes/catalog_homes.h"
#include "upgrades/run_games.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace cattest {

// Readers on three threads look games up while the test publishes 200
// newer tables: each reader must see a whole table, the old one or the new.
// Run where no table was made yet, also under ThreadSanitizer.
inline void race_readers_and_publisher()
{
    using namespace upgrades::update;
    // Builds a catalog in key order, with each game's order equal to its index and each name
    // ending in the round number, so one table can be told from the next. There is a single home,
    // so every table has exactly one.
    const auto catalog_of = [](const std::vector<std::string>& keys, int round) {
        Catalog catalog;
        for (const std::string& key : keys) {
            CatalogGame game;
            game.key = key;
            game.name = key + " " + std::to_string(round);
            game.order = static_cast<int>(catalog.games.size());
            catalog.games.push_back(game);
        }
        catalog.homes = {{"a", "https://a.example/{repo}", 1}};
        return catalog;
    };
    const std::vector<std::string> fixed = {"kv3", "qm", "kv1", "kv1r", "osr", "osrm"};
    ASSERT_TRUE(set_run_games(catalog_of(fixed, 0)));

    std::atomic<bool> done{false};
    std::atomic<int> faults{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&done, &faults] {
            while (!done.load()) {
                const std::size_t count = game_count();
                Game osrm = -1;
                // Every table keeps the six fixed keys at indices 0 to 5 and only grows, up to ten
                // games. So a whole table always has osrm at 5, kv1r at row 3, one home, and 6 to
                // 10 games, and a reader seeing parts of two tables would break one of these
                // checks.
                if (count < 6 || count > 10 || !find_game("osrm", osrm) || osrm != 5 ||
                    catalog_game(osrm).key != "osrm" || std::string(game_row(3).key) != "kv1r" ||
                    this_run_catalog().games.size() < 6 || sdlfe::catalog_homes().size() != 1 ||
                    this_run_homes().size() != 1) {
                    ++faults;
                }
            }
        });
    }
    for (int round = 1; round <= 200; ++round) {
        std::vector<std::string> keys = fixed;
        // round % 9 cycles through g0 to g8. Newer tables keep earlier games, so g1 to g4 from
        // rounds 1 to 4 fill the ten places and later g keys find no room.
        keys.push_back("g" + std::to_string(round % 9));
        publish_run_games(catalog_of(keys, round));
    }
    // done is set only after the last publish, so the readers overlap every publish, and all of
    // them are joined before faults is read.
    done = true;
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(faults.load(), 0);
    // The name ending in 200 shows that the last table published is the one in force.
    EXPECT_EQ(catalog_game(0).name, "kv3 200");
    EXPECT_EQ(game_count(), 10u);
}

} // namespace cattest

#endif
