/*
 * Tests the games table made once per process from a catalog. The table is set or published from a
 * catalog and read back through index and key look-ups, and the homes it holds are the same object
 * the release transfers use. The six fixed keys always take indices 0 to 5, other games follow up
 * to ten, and publishing keeps every index already handed out. A look-up made before any table
 * exists builds the built-in catalog's table. Each test that makes a table runs inside
 * in_fresh_process.
 */
#include "upgrades/run_games.h"

#include "net/homes/catalog_homes.h"
#include "net/homes/home_url.h"
#include "upgrades/catalog/builtin_catalog.h"

#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tests/upgrades/fresh_process.h"
#include "tests/upgrades/run_games_race.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// The games table is made once a process and never taken back: every test
// that makes one runs in a fresh start of the test program.
namespace {

using namespace upgrades::update;
using cattest::in_fresh_process;

// The repo, tag prefix and program are each the key plus its own suffix, so the field checks can
// tell them apart. An empty name becomes "Game " plus the key.
CatalogGame entry(const std::string& key, int order, const std::string& name = "")
{
    CatalogGame game;
    game.key = key;
    game.order = order;
    game.name = name.empty() ? "Game " + key : name;
    game.repo = key + "-repo";
    game.tag_prefix = key + "-v";
    game.program = key + "-program";
    return game;
}

// A catalog of these keys, ordered as listed.
Catalog catalog_of(const std::vector<std::string>& keys)
{
    Catalog catalog;
    for (const std::string& key : keys) {
        // Orders start at 1 and follow the listed order.
        catalog.games.push_back(entry(key, static_cast<int>(catalog.games.size()) + 1));
    }
    // Home a's address has both {repo} and {count}, so a test can check that both are filled in.
    catalog.homes = {{"a", "https://a.example/{repo}?n={count}", 1}, {"b", "https://b.example/{repo}", 2}};
    return catalog;
}

// Returns the table's keys in index order as read through game_row, so a test can compare the
// whole layout in one step.
std::vector<std::string> run_keys()
{
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < game_count(); ++i) {
        keys.emplace_back(game_row(to_game(static_cast<int>(i))).key);
    }
    return keys;
}

// These keys must appear in every table, in the order they take indices 0 to 5.
const std::vector<std::string> fixed = {"kv3", "qm", "kv1", "kv1r", "osr", "osrm"};

TEST(RunGames, TheSixFixedGamesComeFirstWhateverTheCatalogOrder)
{
    in_fresh_process([] {
        // The catalog lists osr first, yet the table puts the fixed six first in their own order,
        // and vdr takes index 6.
        ASSERT_TRUE(set_run_games(catalog_of({"osr", "kv3", "qm", "kv1", "kv1r", "osrm", "vdr"})));
        EXPECT_EQ(run_keys(), (std::vector<std::string>{"kv3", "qm", "kv1", "kv1r", "osr", "osrm", "vdr"}));
        Game vdr = -1;
        ASSERT_TRUE(find_game("vdr", vdr));
        EXPECT_EQ(vdr, 6);
        // A failed find_game leaves its out-parameter at 42, and keys match with case.
        Game untouched = 42;
        EXPECT_FALSE(find_game("nope", untouched));
        EXPECT_FALSE(find_game("VDR", untouched));
        EXPECT_EQ(untouched, 42);
        // The rows point into the table's own copy.
        const GameRow& row = game_row(0);
        EXPECT_STREQ(row.key, "kv3");
        EXPECT_STREQ(row.name, "Game kv3");
        EXPECT_STREQ(row.repo, "kv3-repo");
        EXPECT_STREQ(row.tag_prefix, "kv3-v");
        EXPECT_STREQ(row.program, "kv3-program");
        EXPECT_EQ(row.key, catalog_game(0).key.c_str());
        // The catalog stays in its own order.
        EXPECT_EQ(this_run_catalog().games.front().key, "osr");
        // The homes reach the transfers, which build before this table.
        EXPECT_EQ(&this_run_homes(), &sdlfe::catalog_homes());
        // release_homes fills each home's address in order, here {repo} with kv3-repo and {count}
        // with 40.
        const std::vector<sdlfe::HomeUrl> homes = sdlfe::release_homes(nullptr, "kv3-repo", 40);
        ASSERT_EQ(homes.size(), 2u);
        EXPECT_EQ(homes[0].url, "https://a.example/kv3-repo?n=40");
        EXPECT_TRUE(homes[0].first_home);
        // Only the first table is set.
        EXPECT_FALSE(set_run_games(catalog_of(fixed)));
        // The refused catalog leaves the seven-game table unchanged.
        EXPECT_EQ(game_count(), 7u);
    });
}

TEST(RunGames, AtMostTenGames)
{
    in_fresh_process([] {
        // Two extras come before the fixed six and seven after. The fixed keys take 0 to 5 and the
        // extras fill 6 to 9 in catalog order, so x1 to x4 fit. x5 onward get no index but stay in
        // the catalog, which holds all 15.
        std::vector<std::string> keys = {"x1", "x2"};
        keys.insert(keys.end(), fixed.begin(), fixed.end());
        for (int i = 3; i <= 9; ++i) {
            keys.push_back("x" + std::to_string(i));
        }
        ASSERT_TRUE(set_run_games(catalog_of(keys)));
        EXPECT_EQ(game_count(), 10u);
        EXPECT_EQ(run_keys(), (std::vector<std::string>{"kv3", "qm", "kv1", "kv1r", "osr", "osrm", "x1", "x2", "x3", "x4"}));
        Game game = -1;
        EXPECT_FALSE(find_game("x5", game));
        EXPECT_EQ(this_run_catalog().games.size(), 15u);
    });
}

TEST(RunGames, ACatalogWithoutAFixedGameIsNoTable)
{
    in_fresh_process([] {
        std::string missing;
        // The fixed keys are checked in order, and the first one absent is named: osrm here, and
        // kv3 for an empty catalog.
        EXPECT_EQ(make_run_games(catalog_of({"kv3", "qm", "kv1", "kv1r", "osr", "vdr"}), missing), nullptr);
        EXPECT_EQ(missing, "osrm");
        EXPECT_EQ(make_run_games(Catalog{}, missing), nullptr);
        EXPECT_EQ(missing, "kv3");
        EXPECT_FALSE(set_run_games(catalog_of({"kv3", "qm", "kv1", "kv1r", "osr", "vdr"})));
        // The first look-up then makes the built-in table.
        EXPECT_EQ(run_keys(), (std::vector<std::string>{"kv3", "qm", "kv1", "kv1r", "osr", "osrm", "vdr"}));
        // The matching revision shows that the fallback table came from the built-in catalog.
        EXPECT_EQ(this_run_catalog().revision, builtin_catalog().revision);
    });
}

TEST(RunGames, ALookUpBeforeTheFirstTableMakesTheBuiltInOne)
{
    in_fresh_process([] {
        // The transfers' first ask for the release homes makes the table.
        const std::vector<sdlfe::HomeUrl> homes = sdlfe::release_homes(nullptr, "kv3", 20);
        ASSERT_EQ(homes.size(), builtin_catalog().homes.size());
        EXPECT_EQ(homes[0].url, "https://api.github.com/repos/hexfall/kv3/releases?per_page=20");
        EXPECT_EQ(game_count(), 7u);
        // The catalog and the homes handed out are members of the table itself.
        EXPECT_EQ(&this_run_catalog(), &this_run_games().catalog);
        EXPECT_EQ(&sdlfe::catalog_homes(), &this_run_homes());
        // Once the built-in table exists set refuses, but publish still replaces the table below.
        EXPECT_FALSE(set_run_games(catalog_of(fixed)));
        EXPECT_EQ(catalog_game(0).name, builtin_catalog().games[0].name);
        // Publishing over it still works.
        EXPECT_TRUE(publish_run_games(catalog_of(fixed)));
        EXPECT_EQ(catalog_game(0).name, "Game kv3");
    });
}

TEST(RunGames, APublishedTableKeepsEveryIndex)
{
    in_fresh_process([] {
        // With no table yet, publishing sets the first.
        ASSERT_TRUE(publish_run_games(catalog_of({"kv3", "qm", "kv1", "kv1r", "osr", "osrm", "vdr"})));
        // These references are taken before publishing and checked later to show they still read
        // the old table.
        const CatalogGame& old_kv3 = catalog_game(0);
        const GameRow& old_row = game_row(0);

        // Newer: kv1 moved last, vdr dropped, a new game, kv3 renamed.
        Catalog newer = catalog_of({"new", "kv3", "qm", "kv1r", "osr", "osrm"});
        newer.games[1].name = "Korvath 3 again";
        // kv1 comes back with order 100, so it sorts last in the catalog.
        newer.games.push_back(entry("kv1", 100));
        newer.homes = {{"c", "https://c.example/{repo}", 1}};
        ASSERT_TRUE(publish_run_games(newer));
        // Indices already given stay put: vdr keeps 6 although the newer catalog dropped it, and
        // the new game takes the next free index, 7.
        EXPECT_EQ(run_keys(), (std::vector<std::string>{"kv3", "qm", "kv1", "kv1r", "osr", "osrm", "vdr", "new"}));
        EXPECT_EQ(catalog_game(0).name, "Korvath 3 again");
        EXPECT_EQ(catalog_game(6).name, "Game vdr");  // as it was
        // The newer catalog, with the dropped game kept, sorted by order.
        std::vector<std::string> catalog_keys;
        for (const CatalogGame& game : this_run_catalog().games) {
            catalog_keys.push_back(game.key);
        }
        // Sorted by order: catalog_of gives 1 to 6, the dropped vdr keeps its old order 7, and kv1
        // with 100 comes last.
        EXPECT_EQ(catalog_keys, (std::vector<std::string>{"new", "kv3", "qm", "kv1r", "osr", "osrm", "vdr", "kv1"}));
        ASSERT_EQ(this_run_homes().size(), 1u);
        EXPECT_EQ(&sdlfe::catalog_homes(), &this_run_homes());
        // What was handed out before still reads the older table.
        EXPECT_EQ(old_kv3.name, "Game kv3");
        EXPECT_STREQ(old_row.name, "Game kv3");

        // A newer catalog of only some games keeps all of them.
        ASSERT_TRUE(publish_run_games(catalog_of({"qm"})));
        EXPECT_EQ(run_keys(), (std::vector<std::string>{"kv3", "qm", "kv1", "kv1r", "osr", "osrm", "vdr", "new"}));

        // New games fill the free indices up to ten.
        ASSERT_TRUE(publish_run_games(catalog_of({"n1", "n2", "n3", "n4"})));
        EXPECT_EQ(run_keys(), (std::vector<std::string>{"kv3", "qm", "kv1", "kv1r", "osr", "osrm", "vdr", "new", "n1",
                                                        "n2"}));
    });
}

TEST(RunGamesDeathTest, AnIndexOutsideTheTableEndsTheProgram)
{
    // The threadsafe style runs each death statement in a newly started copy of the test program,
    // so each block starts with no table.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::vector<std::string> keys = fixed;
            for (int i = 1; i <= 4; ++i) {
                keys.push_back("x" + std::to_string(i));
            }
            set_run_games(catalog_of(keys));
            catalog_game(10);
        },
        testing::HasSubstr("games catalog: no game 10 this run (10)\n"));
    EXPECT_DEATH(
        {
            set_run_games(catalog_of(fixed));
            game_row(-1);
        },
        testing::HasSubstr("games catalog: no game 18446744073709551615 this run (6)\n"));
}

TEST(RunGamesDeathTest, ABuiltInCatalogWithoutAFixedGameEndsTheProgram)
{
    kv3test::TempFolder temp;
    // The catalog file has an empty games list, and the variable below points the built-in catalog
    // at it. The first look-up builds the built-in table and finds no kv3.
    kv3test::write_file(temp.path() / "games.json", R"({"catalog": 1, "families": [{"key": "f", "name": "F", "order": 1}],
        "games": []})");
    kv3test::EnvVar variable("KV3_BUILTIN_CATALOG_FILE", (temp.path() / "games.json").string());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(game_count(), testing::HasSubstr("the built-in games catalog (games.json) has no kv3\n"));
}

TEST(RunGames, ReadersWhilePublishing)
{
    // The race asserts that its first set succeeds, so it needs a process that has no table yet.
    in_fresh_process(cattest::race_readers_and_publisher);
}

} // namespace
