/*
 * Tests check_catalog, which reads a catalog and then drops each game that fails a check, with one
 * warning per dropped game. It also tests merge_catalog, which combines the catalog in use with a
 * newer one. The game checks take one game made from the fixture with a few members changed, and
 * either find it kept with the expected repo or find it dropped with the expected warning. The
 * merge tests start from a catalog at revision 5 with homes, sources and counts. They show that a
 * revision no higher changes nothing, and what a higher revision adds, replaces or keeps.
 */
#include "upgrades/catalog/builtin_catalog.h"
#include "upgrades/catalog/catalog_checks.h"
#include "upgrades/catalog/catalog_reader.h"

#include "tests/upgrades/catalog/catalog_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace upgrades::update;
using cattest::document;
using cattest::game;
using cattest::quoted;

// One game check: the members changed from the fixture's game, the launcher version to check
// against, and what should come of it.
struct GameCheck {
    const char* what;
    cattest::Members changes;
    std::string launcher = "v2.4.1";
    // The warning, "" when the game is kept.
    std::string warning = "";
    // The repo stored for a kept game; a repo under the owner is stored without the owner part.
    std::string repo_kept = "";
};

TEST(CheckCatalog, EachGameCheckLeavesOutItsGame)
{
    // The repo owner is taken from the code, so the cases follow whatever repo_owner() returns.
    const std::string owner = repo_owner();
    // A sum of 64 upper-case hex digits must be accepted and then stored in lower case.
    const std::string sum_upper(64, 'F');
    // A launcher named "dev" does not count as having a version, so a min_launcher of 9.0 still
    // keeps the game.
    const GameCheck cases[] = {
        {"the maker's repo", {{"repo", quoted(owner + "/game-repo")}}, "v2.4.1", "", "game-repo"},
        {"a plain repo", {{"repo", quoted("game_repo.2")}}, "v2.4.1", "", "game_repo.2"},
        {"a foreign owner", {{"repo", quoted("someone/game-repo")}}, "v2.4.1",
         "its repo someone/game-repo is not under " + owner},
        {"an owner's prefix only", {{"repo", quoted(owner + "x/game")}}, "v2.4.1",
         "its repo " + owner + "x/game is not under " + owner},
        {"a path", {{"repo", quoted(owner + "/a/b")}}, "v2.4.1", "its repo a/b is not a repo's name"},
        {"nothing after the owner", {{"repo", quoted(owner + "/")}}, "v2.4.1", "its repo  is not a repo's name"},
        {"..", {{"repo", quoted("a..b")}}, "v2.4.1", "its repo a..b is not a repo's name"},
        {"a space", {{"repo", quoted("a b")}}, "v2.4.1", "its repo a b is not a repo's name"},
        {"a key with a space", {{"key", quoted("k v")}}, "v2.4.1",
         "its key, program, tag prefix or an asset is not a plain name"},
        {"a program path", {{"program", quoted("bin/kv3")}}, "v2.4.1",
         "its key, program, tag prefix or an asset is not a plain name"},
        {"a tag prefix with a slash", {{"tag_prefix", quoted("kv3/v")}}, "v2.4.1",
         "its key, program, tag prefix or an asset is not a plain name"},
        {"an asset path",
         {{"assets", R"({"windows": "x/{tag}.zip", "mac": "{tag}", "linux": "{tag}"})"}}, "v2.4.1",
         "its key, program, tag prefix or an asset is not a plain name"},
        {"a newer launcher needed", {{"min_launcher", quoted("9.0")}}, "v2.4.1",
         "it needs launcher 9.0 or newer (this is v2.4.1)"},
        {"this very launcher", {{"min_launcher", quoted("2.4.1")}}, "v2.4.1", "", "kv3-repo"},
        {"a launcher of no version", {{"min_launcher", quoted("9.0")}}, "dev", "", "kv3-repo"},
        {"an upper-case badge", {{"badge", quoted("badge.PNG")}}, "v2.4.1", "its art is not a plain .png name"},
        {"a badge in a folder", {{"badge", quoted("x/badge.png")}}, "v2.4.1", "its art is not a plain .png name"},
        {"a card of another kind", {{"card", quoted("card.gif")}}, "v2.4.1", "its art is not a plain .png name"},
        {"a card's sum without a card", {{"card_sha256", quoted(cattest::sum)}}, "v2.4.1",
         "an art's sha256 is not 64 hex digits, or names no art"},
        {"a short badge sum", {{"badge_sha256", quoted(cattest::sum.substr(1))}}, "v2.4.1",
         "an art's sha256 is not 64 hex digits, or names no art"},
        {"an upper-case badge sum, a heading badge",
         {{"badge_sha256", quoted(sum_upper)}, {"heading_badge", quoted("head.png")}}, "v2.4.1", "", "kv3-repo"},
    };
    for (const GameCheck& c : cases) {
        SCOPED_TRACE(c.what);
        Catalog catalog;
        // The list starts with a stale entry to show that check_catalog clears it and does not
        // append to it.
        std::vector<std::string> warnings = {"stale"};
        std::string error;
        // check_catalog returns true even when it drops the game; only a catalog that does not
        // read makes it false.
        ASSERT_TRUE(check_catalog(document({}, "[" + game("kv3", c.changes) + "]"), c.launcher, catalog, warnings,
                                  error))
            << error;
        if (c.warning.empty()) {
            EXPECT_TRUE(warnings.empty()) << warnings.front();
            ASSERT_EQ(catalog.games.size(), 1u);
            EXPECT_EQ(catalog.games[0].repo, c.repo_kept);
            // No 'F' is left in the stored sum, so upper-case hex is turned into lower case.
            EXPECT_EQ(catalog.games[0].badge_sha256.find('F'), std::string::npos);
        } else {
            // Warnings name the game by its key, which is changed only in the case with a space in
            // the key.
            const std::string key = c.changes[0].first == "key" ? "k v" : "kv3";
            EXPECT_EQ(warnings, std::vector<std::string>{"games (" + key + "): " + c.warning});
            EXPECT_TRUE(catalog.games.empty());
        }
    }
}

TEST(CheckCatalog, RefusesOnlyWhatTheTolerantReadRefusesAndKeepsItsWarnings)
{
    Catalog catalog;
    std::vector<std::string> warnings = {"stale"};
    std::string error;
    // A catalog format above 1 is refused as a whole, with error set and a false result.
    EXPECT_FALSE(check_catalog("{\"catalog\": 2, \"families\": [], \"games\": []}", "v2.4.1", catalog, warnings, error));
    EXPECT_EQ(error, "the catalog: a newer catalog format (2) than this launcher reads (1)");

    // The read's own warnings come first, in the order it reads, then the
    // checks', in game order.
    const std::string games = "[" + game("a", {{"order", "2"}, {"files", "[]"}}) + ", " +
                              game("b", {{"order", "1"}, {"min_launcher", quoted("3.0")}}) + ", " +
                              game("c", {{"order", "3"}, {"repo", quoted("x/c")}}) + "]";
    ASSERT_TRUE(check_catalog(document({{"counts", quoted("http://c.example/")}}, games), "2.9.9", catalog, warnings,
                              error));
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "counts: http://c.example/ is not an https:// address (left out)",
                            "games[0] (a): files is not an object (left out, the game kept)",
                            "games (b): it needs launcher 3.0 or newer (this is 2.9.9)",
                            "games (c): its repo x/c is not under " + repo_owner(),
                        }));
    // Only a is left, although it has order 2, because b and c were dropped.
    ASSERT_EQ(catalog.games.size(), 1u);
    EXPECT_EQ(catalog.games[0].key, "a");
}

// Reads text tolerantly, collecting warnings, and fails the current test if it does not read.
Catalog read(const std::string& text)
{
    Catalog catalog;
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_TRUE(read_catalog(text, catalog, error, &warnings)) << error;
    return catalog;
}

std::vector<std::string> catalog_keys(const Catalog& catalog)
{
    std::vector<std::string> keys;
    for (const CatalogGame& g : catalog.games) {
        keys.push_back(g.key);
    }
    return keys;
}

const std::string two_families =
    R"([{"key": "kv3", "name": "Korvath", "order": 1}, {"key": "osr", "name": "Ostrand", "order": 2}])";
const std::string homes = R"([{"key": "a", "releases": "https://a.example/{repo}", "order": 1}])";

// Revision 5 with one home, two families, one catalog source, a counts address and games kv3 and
// osr, used as the catalog in use.
Catalog current_catalog()
{
    return read(document({{"revision", "5"},
                          {"homes", homes},
                          {"families", two_families},
                          {"catalog_sources", R"(["https://c.example/games.json"])"},
                          {"counts", quoted("https://count.example/c")}},
                         "[" + game("kv3", {{"order", "1"}}) + ", " +
                             game("osr", {{"order", "2"}, {"family", quoted("osr")}}) + "]"));
}

// A newer catalog of the same or a lower revision leaves the current one as it is, with no
// warnings.
TEST(MergeCatalog, SameRevisionChangesNothing)
{
    const Catalog current = current_catalog();
    const Catalog newer = read(document({{"revision", "5"}}, "[" + game("new") + "]"));
    std::vector<std::string> warnings;
    const Catalog merged = merge_catalog(current, newer, &warnings);
    EXPECT_EQ(catalog_keys(merged), (std::vector<std::string>{"kv3", "osr"}));
    EXPECT_EQ(merged.revision, 5);
    EXPECT_EQ(merged.counts, "https://count.example/c");
    EXPECT_TRUE(warnings.empty());
    // Revision 4 is lower than 5, so its empty game list removes nothing.
    EXPECT_EQ(catalog_keys(merge_catalog(current, read(document({{"revision", "4"}}, "[]")), nullptr)),
              (std::vector<std::string>{"kv3", "osr"}));
}

TEST(MergeCatalog, ANewerCatalogAddsAndReplacesButRemovesNothing)
{
    Catalog current = current_catalog();
    // The merged format must come from this current value.
    current.format = 1;
    // Newer: no homes, empty lists, kv3 changed and moved last, osr dropped,
    // a new game, a game of a family no catalog lists, and one family renamed.
    const Catalog newer = read(document(
        {{"revision", "9"},
         {"catalog_sources", "[]"},
         {"families", R"([{"key": "kv3", "name": "Korvath renamed", "order": 1}, {"key": "vdr", "name": "V", "order": 0}])"}},
        "[" + game("kv3", {{"order", "10"}, {"name", quoted("Korvath 3 again")}, {"needs", R"(["vdr"])"}, {"original", ""}}) +
            ", " + game("vdr", {{"order", "3"}, {"family", quoted("vdr")}}) + ", " +
            game("lost", {{"order", "4"}, {"family", quoted("nowhere")}}) + "]"));
    std::vector<std::string> warnings;
    const Catalog merged = merge_catalog(current, newer, &warnings);

    EXPECT_EQ(merged.revision, 9);
    EXPECT_EQ(merged.format, 1);
    ASSERT_EQ(merged.homes.size(), 1u);  // kept: the newer gave none
    EXPECT_TRUE(merged.homes_given);
    EXPECT_TRUE(merged.catalog_sources.empty());  // taken as given, empty too
    EXPECT_TRUE(merged.counts.empty());
    // Games are sorted by order: osr 2, vdr 3, kv3 10; osr stays although the newer catalog left
    // it out.
    EXPECT_EQ(catalog_keys(merged), (std::vector<std::string>{"osr", "vdr", "kv3"}));
    const CatalogGame& kv3 = merged.games[2];
    EXPECT_EQ(kv3.name, "Korvath 3 again");
    EXPECT_EQ(kv3.needs, std::vector<std::string>{"vdr"});
    // The newer kv3 replaces the old one whole, so its emptied original list empties the merged
    // one.
    EXPECT_TRUE(kv3.original.empty());  // replaced whole, lists too
    // vdr keeps the one original source that the fixture's game carries.
    EXPECT_EQ(merged.games[1].original.size(), 1u);
    std::vector<std::string> families;
    for (const Family& f : merged.families) {
        families.push_back(f.key + "=" + f.name);
    }
    // Families are sorted by order: vdr 0, the renamed kv3 1, then osr 2, kept from the current
    // catalog.
    EXPECT_EQ(families, (std::vector<std::string>{"vdr=V", "kv3=Korvath renamed", "osr=Ostrand"}));
    // lost is skipped because no family of either catalog is named nowhere, and it is the only
    // warning.
    EXPECT_EQ(warnings, std::vector<std::string>{"games (lost): its family nowhere is not listed"});

    // Without a warnings list the game is skipped all the same.
    EXPECT_EQ(catalog_keys(merge_catalog(current, newer, nullptr)), catalog_keys(merged));

    // A newer catalog with homes gives its homes.
    const Catalog with_homes = read(document(
        {{"revision", "10"}, {"homes", R"([{"key": "b", "releases": "https://b.example/{repo}", "order": 1}])"}}, "[]"));
    // Revision 10 is above the merged 9, so its homes replace the kept ones while the games stay.
    const Catalog rehomed = merge_catalog(merged, with_homes, nullptr);
    ASSERT_EQ(rehomed.homes.size(), 1u);
    EXPECT_EQ(rehomed.homes[0].key, "b");
    EXPECT_EQ(catalog_keys(rehomed), catalog_keys(merged));
}

} // namespace
