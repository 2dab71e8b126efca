/*
 * Checks the games catalog compiled into the launcher: that it reads under the strict reader, that
 * its games, families, homes and per-game fields match a fixed table, and that check_catalog keeps
 * every game for this launcher's version. It also checks that builtin_catalog and
 * builtin_catalog_text each return one object that lasts for the whole process. The text can be
 * replaced through the KV3_BUILTIN_CATALOG_FILE variable, but only by a file that exists and is
 * not empty. Each such case runs in a fresh process, because the variable is read only at first
 * use. A file that does not read ends the program with a message.
 */
#include "upgrades/catalog/builtin_catalog.h"
#include "upgrades/catalog/catalog_checks.h"
#include "upgrades/catalog/catalog_reader.h"

#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tests/upgrades/fresh_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace upgrades::update;

// Game keys in catalog order, to compare the whole order in one expectation.
std::vector<std::string> keys_of(const Catalog& catalog)
{
    std::vector<std::string> keys;
    for (const CatalogGame& g : catalog.games) {
        keys.push_back(g.key);
    }
    return keys;
}

TEST(BuiltinCatalog, ReadsStrictlyWithItsFixedStructure)
{
    Catalog catalog;
    std::string error;
    // read_catalog fills catalog and returns false with error set when the text does not read.
    ASSERT_TRUE(read_catalog(builtin_catalog_json(), catalog, error)) << error;
    EXPECT_EQ(catalog.revision, 16);
    EXPECT_EQ(keys_of(catalog), (std::vector<std::string>{"kv3", "qm", "kv1", "kv1r", "osr", "osrm", "vdr"}));
    // The text lists kv1r first; the orders put kv1 before it.
    const std::string text = builtin_catalog_json();
    // The search starts at the games member, so keys mentioned earlier in the text are not
    // matched.
    const std::size_t games = text.find("\"games\"");
    // kv1r comes first in the text but second in the catalog, so the reader orders games by their
    // order field and not by where they appear.
    EXPECT_LT(text.find("\"key\": \"kv1r\"", games), text.find("\"key\": \"kv1\"", games));

    ASSERT_EQ(catalog.homes.size(), 2u);
    EXPECT_TRUE(catalog.homes_given);
    // Both release addresses are built on the same account path under repo_owner().
    const std::string account = "/repos/" + repo_owner() + "/{repo}/releases";
    EXPECT_NE(catalog.homes[0].releases.find(account + "?per_page={count}"), std::string::npos);
    EXPECT_NE(catalog.homes[1].releases.find("/api/v1" + account + "?limit=40"), std::string::npos);
    EXPECT_EQ(catalog.catalog_sources.size(), 3u);
    EXPECT_FALSE(catalog.counts.empty());
    std::vector<std::string> families;
    for (const Family& f : catalog.families) {
        families.push_back(f.key);
        EXPECT_FALSE(f.name.empty());
    }
    EXPECT_EQ(families, (std::vector<std::string>{"kv3", "kv1", "ostrand", "vendral"}));

    struct Row {
        const char* family;
        int state;
        const char* tag_prefix;
        const char* program;
        bool files;
        std::vector<std::string> needs;
        std::size_t original;
        std::size_t compact;
        const char* game_min;
        const char* min_launcher;
    };
    // One row per game, in catalog order; the loop below pairs row i with game i.
    const Row rows[] = {
        {"kv3", 1, "v", "kv3", true, {}, 1, 1, "1.7.0", "1.5.2"},
        {"kv3", 1, "qm-v", "kv3qm", true, {}, 1, 1, "1.3.0", "1.5.2"},
        {"kv1", 1, "kv1-v", "kv1", true, {"kv3", "qm"}, 1, 0, "", "1.5.2"},
        {"kv1", 1, "kv1r-v", "kv1r", true, {}, 1, 0, "", "1.5.2"},
        {"ostrand", 1, "osr-v", "osr", false, {}, 1, 0, "", "1.5.2"},
        {"ostrand", 0, "osrm-v", "osrm", false, {}, 0, 0, "", "1.5.2"},
        {"vendral", 1, "vdr-v", "vdr", false, {}, 1, 0, "", "1.6.0"},
    };
    for (std::size_t i = 0; i < catalog.games.size(); ++i) {
        const CatalogGame& g = catalog.games[i];
        const Row& row = rows[i];
        SCOPED_TRACE(g.key);
        // Orders run 1 to 7 with no gaps, matching the catalog position.
        EXPECT_EQ(g.order, static_cast<int>(i) + 1);
        EXPECT_EQ(g.family, row.family);
        EXPECT_EQ(g.state, row.state);
        EXPECT_EQ(g.tag_prefix, row.tag_prefix);
        EXPECT_EQ(g.program, row.program);
        EXPECT_EQ(g.needs, row.needs);
        EXPECT_EQ(g.min_launcher, row.min_launcher);
        // osrm is the only game whose panel is not shown before a release.
        EXPECT_EQ(g.panel_before_release, g.key != "osrm");
        EXPECT_EQ(g.badge, "badge_" + g.key + ".png");
        EXPECT_EQ(g.badge_sha256.size(), 64u);
        EXPECT_FALSE(g.section.empty() || g.name.empty() || g.title.empty() || g.heading.empty() ||
                     g.button.empty() || g.description.empty() || g.repo.empty());
        // Assets hold the Windows, Mac and Linux release names in that order, each with a {tag}
        // placeholder.
        EXPECT_TRUE(g.assets[0].ends_with("-{tag}-win64.zip") && g.assets[1].ends_with("-{tag}-mac.dmg") &&
                    g.assets[2].ends_with("-{tag}-x86_64.AppImage"));
        // A game lists files exactly when its row says so; only then are the file names checked.
        EXPECT_EQ(!g.files[0].empty(), row.files);
        if (row.files) {
            EXPECT_TRUE(g.files[0].ends_with("-v{version}-win64.zip"));
            // The Mac file name is the same as its asset name.
            EXPECT_EQ(g.files[1], g.assets[1]);
            EXPECT_TRUE(g.files[2].ends_with("-v{version}-x86_64.AppImage"));
            EXPECT_TRUE(g.windows_setup.find("-Setup-v{version}.exe") != std::string::npos);
        }
        ASSERT_EQ(g.original.size(), row.original);
        ASSERT_EQ(g.compact.size(), row.compact);
        // Every compact source must carry the game minimum from the row and be a .tar.xz.
        for (const CatalogGame::Original& source : g.compact) {
            EXPECT_EQ(source.game_min, row.game_min);
            EXPECT_TRUE(source.name.ends_with(".tar.xz"));
        }
    }

    // This launcher offers every game it was built with.
    std::vector<std::string> warnings;
    // The highest min_launcher in the table is 1.6.0, below v2.4.1, so no game should be dropped.
    ASSERT_TRUE(check_catalog(builtin_catalog_json(), "v2.4.1", catalog, warnings, error));
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(catalog.games.size(), 7u);
}

// builtin_catalog and builtin_catalog_text each return a reference to one object made on the first
// call.
TEST(BuiltinCatalog, MadeOnceAndTheSameEverAfter)
{
    const Catalog& first = builtin_catalog();
    EXPECT_EQ(&first, &builtin_catalog());
    EXPECT_EQ(&builtin_catalog_text(), &builtin_catalog_text());
    EXPECT_EQ(first.games.size(), 7u);
}

// The variable replaces the compiled-in text only with a text that is there.
TEST(BuiltinCatalogText, TheTestFileOrTheCompiledInText)
{
    // A fresh temporary folder holds the replacement file and an empty file; a missing file and
    // the folder itself are the other cases.
    kv3test::TempFolder temp;
    const std::string own = R"({"catalog": 1, "revision": 99, "families": [], "games": []})";
    kv3test::write_file(temp.path() / "own.json", own);
    kv3test::write_file(temp.path() / "empty.json", "");
    // Each case pairs the variable's value, or unset, with the text builtin_catalog_text must
    // return.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, builtin_catalog_json()},
        {"", builtin_catalog_json()},
        {(temp.path() / "missing.json").string(), builtin_catalog_json()},
        {(temp.path() / "empty.json").string(), builtin_catalog_json()},
        {temp.path().string(), builtin_catalog_json()},  // a folder
        {(temp.path() / "own.json").string(), own},
    };
    for (const auto& [path, text] : cases) {
        SCOPED_TRACE(path.value_or("(unset)"));
        // The variable holds this value only while the EnvVar is in scope.
        kv3test::EnvVar variable("KV3_BUILTIN_CATALOG_FILE", path);
        // A fresh process starts with nothing read, so the variable set here is the one read at
        // first use.
        cattest::in_fresh_process([&text = text] {
            EXPECT_EQ(builtin_catalog_text(), text);
            // Read at the first use only.
            unsetenv("KV3_BUILTIN_CATALOG_FILE");
            EXPECT_EQ(builtin_catalog_text(), text);
        });
    }
}

TEST(BuiltinCatalogDeathTest, AFaultyTextEndsTheProgram)
{
    kv3test::TempFolder temp;
    // The catalog has no revision and an empty homes list; the expected message names the homes.
    kv3test::write_file(temp.path() / "faulty.json", R"({"catalog": 1, "families": [], "games": [], "homes": []})");
    kv3test::EnvVar variable("KV3_BUILTIN_CATALOG_FILE", (temp.path() / "faulty.json").string());
    // The threadsafe style runs the death test in a newly started copy of the test program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(builtin_catalog(), testing::HasSubstr("the built-in games catalog (games.json) cannot be read: "
                                                       "homes lists none (nothing could be asked)\n"));
}

} // namespace
