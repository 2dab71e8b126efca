/*
 * Checks how package names for a game's release are built and matched. fill_asset_template fills
 * {tag} with the tag and {version} with the tag minus the game's prefix; asset_names fills a
 * CatalogGame's files and assets templates for one platform, and first_named_asset finds a release
 * asset by those names. A catalog published with publish_run_games backs the helpers that take a
 * game index, and originals_for picks the source downloads that suit an installed version.
 */
#include "upgrades/releases/game_assets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace upgrades::update;
using Names = std::vector<std::string>;

TEST(GameAssets, TemplatesAreFilled)
{
    struct Case {
        const char* name_template;
        const char* tag;
        const char* prefix;
        const char* name;
    };
    // The prefix comes off only when the tag starts with it, so "1.3.0" and "kv3-v1.3.0" are used
    // whole as the version; every mark is filled, and a filled value is not scanned again.
    const Case cases[] = {
        {"Game-v{version}-win64.zip", "qm-v1.3.0", "qm-v", "Game-v1.3.0-win64.zip"},
        {"Game-v{version}-win64.zip", "1.3.0", "qm-v", "Game-v1.3.0-win64.zip"},
        {"Game-v{version}-win64.zip", "kv3-v1.3.0", "qm-v", "Game-vkv3-v1.3.0-win64.zip"},
        {"KV3-{tag}-linux.zip", "v2.4.1", "v", "KV3-v2.4.1-linux.zip"},
        {"{tag}/{version}/{tag}", "v1", "", "v1/v1/v1"},
        {"{version}{version}", "pack-v2", "pack-v", "22"},
        // A filled value that holds a mark is not filled again.
        {"a-{version}-b", "{tag}", "", "a-{tag}-b"},
        {"plain.zip", "v1", "v", "plain.zip"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fill_asset_template(c.name_template, c.tag, c.prefix), c.name) << c.name_template;
    }
}

// Index 0, 1 and 2 of each array serve Windows, Mac and Linux, as the expectations below show.
CatalogGame game_with(std::array<std::string, 3> assets, std::array<std::string, 3> files)
{
    CatalogGame game;
    game.key = "osr";
    game.tag_prefix = "osr-v";
    game.assets = std::move(assets);
    game.files = std::move(files);
    return game;
}

TEST(GameAssets, NamesPerPlatform)
{
    const CatalogGame game = game_with({"OSR-{tag}-win64.zip", "OSR-{tag}-mac.zip", "OSR-{tag}-linux.zip"},
                                       {"OSR Setup {version}.exe", "OSR-{tag}-mac.zip", ""});
    // The files name comes before the assets name; on Mac both fill to one name, which is kept
    // once, and an empty files template adds nothing.
    EXPECT_EQ(asset_names(game, "osr-v1.2.0", Platform::Windows),
              (Names{"OSR Setup 1.2.0.exe", "OSR-osr-v1.2.0-win64.zip"}));
    EXPECT_EQ(asset_names(game, "osr-v1.2.0", Platform::Mac), Names{"OSR-osr-v1.2.0-mac.zip"});
    EXPECT_EQ(asset_names(game, "osr-v1.2.0", Platform::Linux), Names{"OSR-osr-v1.2.0-linux.zip"});
}

TEST(GameAssets, TheFirstNameWithAnAddressWins)
{
    Release release;
    release.tag = "osr-v1.2.0";
    release.assets = {{"OSR-osr-v1.2.0-win64.zip", "https://example.test/zip", 5},
                      {"OSR Setup 1.2.0.exe", "", 9},
                      {"OSR Setup 1.2.0.exe", "https://example.test/exe", 7}};
    // Names are tried in list order: the exe is named first, so its copy at index 2 wins over the
    // zip at index 0, and its copy at index 1, which has no URL, is passed over.
    const Asset* found = first_named_asset(release, {"OSR Setup 1.2.0.exe", "OSR-osr-v1.2.0-win64.zip"});
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, &release.assets[2]) << "an empty address is passed over, an earlier name still wins";
    release.assets[2].url.clear();
    EXPECT_EQ(first_named_asset(release, {"OSR Setup 1.2.0.exe", "OSR-osr-v1.2.0-win64.zip"}), &release.assets[0]);
    // Names match case-sensitively, and an empty name list matches nothing.
    EXPECT_EQ(first_named_asset(release, {"osr setup 1.2.0.exe"}), nullptr);
    EXPECT_EQ(first_named_asset(release, {}), nullptr);
}

TEST(GameAssets, GamesOfThisRunsTable)
{
    // The built-in table with the first two games' templates changed: the
    // fixed games keep their places.
    Catalog catalog = this_run_catalog();
    ASSERT_EQ(catalog.games[0].key, "kv3");
    ASSERT_EQ(catalog.games[1].key, "qm");
    catalog.games[0].assets = {"KV3-{tag}-win64.zip", "KV3-{tag}-mac.dmg", "KV3-{tag}-linux.zip"};
    catalog.games[0].files = {};
    catalog.games[1].assets = {"QM-{tag}-win64.zip", "QM-{tag}-mac.dmg", "QM-{tag}-x86_64.AppImage"};
    catalog.games[1].files = {"", "", "QM-{version}-linux.zip"};
    catalog.games[0].tag_prefix = "v";
    catalog.games[1].tag_prefix = "qm-v";
    // Must succeed before the index-based calls below see these templates.
    ASSERT_TRUE(publish_run_games(catalog));

    // For game 1 on Linux the files template gives the first name.
    EXPECT_EQ(asset_names_of(1, "qm-v1.3.0", Platform::Linux),
              (Names{"QM-1.3.0-linux.zip", "QM-qm-v1.3.0-x86_64.AppImage"}));
    EXPECT_EQ(first_asset_name(0, "v2.4.1", Platform::Linux), "KV3-v2.4.1-linux.zip");
    EXPECT_EQ(first_asset_name(1, "qm-v1.3.0", Platform::Mac), "QM-qm-v1.3.0-mac.dmg");

    Release release;
    release.tag = "qm-v1.3.0";
    release.assets = {{"QM-1.3.0-linux.zip", "", 1}, {"QM-qm-v1.3.0-x86_64.AppImage", "https://example.test/q", 2}};
    // The first named asset has no URL, so the AppImage is returned; Windows has no named asset
    // here, and game 0's names start with "KV3-".
    EXPECT_EQ(game_asset(1, release, Platform::Linux), &release.assets[1]);
    EXPECT_EQ(game_asset(1, release, Platform::Windows), nullptr);
    EXPECT_EQ(game_asset(0, release, Platform::Linux), nullptr);
    EXPECT_TRUE((has_game_asset{1, Platform::Linux}(release)));
    EXPECT_FALSE((has_game_asset{0, Platform::Linux}(release)));
    release.tag = "qm-v1.3.1";
    EXPECT_FALSE((has_game_asset{1, Platform::Linux}(release))) << "the names follow the release's own tag";
}

std::vector<std::string> names_of(const std::vector<CatalogGame::Original>& sources)
{
    std::vector<std::string> names;
    for (const CatalogGame::Original& source : sources) {
        names.push_back(source.name);
    }
    return names;
}

TEST(OriginalSources, CompactSourcesFitTheInstalledVersion)
{
    CatalogGame game;
    game.original = {{"https://example.test/disc.iso", "", "disc.iso", "", 1, ""},
                     {"https://example.test/gog.zip", "", "gog.zip", "", 1, ""}};
    game.compact = {{"https://example.test/new.zip", "", "new.zip", "", 1, "1.7.0"},
                    {"https://example.test/any.zip", "", "any.zip", "", 1, ""},
                    {"https://example.test/v2.zip", "", "v2.zip", "", 1, "v2.0"}};
    // Originals always come first. A compact source with a version applies from that version up:
    // "1.8.2" and "osr-v1.7" take new.zip, "1.6.9" does not, and only "v2.0.0" takes v2.zip. One
    // without a version always applies, and "", "unknown" and the single number "9" get only
    // those.
    const std::pair<const char*, Names> cases[] = {
        {"1.7.0", {"disc.iso", "gog.zip", "new.zip", "any.zip"}},
        {"1.8.2", {"disc.iso", "gog.zip", "new.zip", "any.zip"}},
        {"osr-v1.7", {"disc.iso", "gog.zip", "new.zip", "any.zip"}},
        {"v2.0.0", {"disc.iso", "gog.zip", "new.zip", "any.zip", "v2.zip"}},
        {"1.6.9", {"disc.iso", "gog.zip", "any.zip"}},
        {"", {"disc.iso", "gog.zip", "any.zip"}},
        {"unknown", {"disc.iso", "gog.zip", "any.zip"}},
        {"9", {"disc.iso", "gog.zip", "any.zip"}},
    };
    for (const auto& [installed, names] : cases) {
        EXPECT_EQ(names_of(originals_for(game, installed)), names) << installed;
    }
    EXPECT_TRUE(originals_for(CatalogGame{}, "1.7.0").empty());
}

} // namespace
