/*
 * Checks judge_game, which turns one or more host answers about releases into a GameVerdict for a
 * game index, an installed tag and a platform: a state number, a message, the chosen release and
 * the game's notes. A catalog of six games is published once for the suite, so the game indexes
 * used here refer to its rows. The cases cover tag matching by prefix, each outcome for a readable
 * list from either host, answers that cannot be used, and which copy is chosen when two hosts list
 * a release.
 */
#include "upgrades/releases/game_verdict.h"

#include "tests/upgrades/host_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace upgrades::update;
using kv3test::answer;
using kv3test::Host;
using kv3test::host_list;
using kv3test::ListedRelease;

// The six fixed games, each with Linux and Windows packages.
class GameVerdicts : public ::testing::Test {
protected:
    // Runs once before the suite's tests; every game's templates follow key-{tag}-platform.zip, so
    // osr's Linux package for pack-v1.2.0 is "osr-pack-v1.2.0-linux.zip".
    static void SetUpTestSuite()
    {
        Catalog catalog;
        const char* const games[][3] = {
            {"kv3", "Korvath 3", "v"},          {"qm", "Quillmoor", "qm-v"},    {"kv1", "Korvath 1", "kv1-v"},
            {"kv1r", "Korvath 1 R", "kv1r-v"}, {"osr", "Osric", "pack-v"}, {"osrm", "Osric Music", "osrm-v"},
        };
        for (const auto& [key, name, prefix] : games) {
            CatalogGame game;
            game.key = key;
            game.name = name;
            game.tag_prefix = prefix;
            game.assets = {std::string(key) + "-{tag}-win64.zip", std::string(key) + "-{tag}-mac.zip",
                           std::string(key) + "-{tag}-linux.zip"};
            catalog.games.push_back(game);
        }
        // Game 1 also gets a Linux files template, whose name is tried before its assets one.
        catalog.games[1].files[2] = "Quillmoor-{version}.AppImage";
        ASSERT_TRUE(publish_run_games(catalog));
    }
};

// The fifth row, whose tag prefix is "pack-v".
constexpr Game osr = 4;

TEST_F(GameVerdicts, GameTagsFollowTheGamesPrefix)
{
    struct Case {
        Game game;
        const char* tag;
        bool is_tag;
    };
    // A game tag is the game's exact, case-sensitive prefix followed by three dot-separated
    // numbers, leading zeros allowed; two or four numbers, a suffix, an empty part or another
    // game's prefix fail.
    const Case cases[] = {
        {osr, "pack-v1.2.3", true},   {osr, "pack-v1.2", false},  {osr, "pack-v1.2.3-rc", false},
        {osr, "pack-1.2.3", false},   {osr, "pack-v1.2.3.4", false}, {osr, "v1.2.3", false},
        {0, "v2.4.1", true},          {0, "qm-v2.4.1", false},    {0, "V2.4.1", false},
        {1, "qm-v10.0.007", true},    {1, "qm-v1..2.3", false},   {1, "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_game_tag(c.game, c.tag), c.is_tag) << c.game << " " << c.tag;
    }
}

TEST_F(GameVerdicts, StatesForEveryKindOfAnswer)
{
    // For Linux the newest usable release is pack-v1.2.0: pack-v1.3.0 has only a Windows package,
    // pack-v1.4.0 is a draft, pack-v1.5.0 a pre-release and v9.0.0 not this game's tag.
    const std::vector<ListedRelease> releases = {
        {"pack-v1.1.0", false, false, {"osr-pack-v1.1.0-linux.zip"}, "one one"},
        {"pack-v1.3.0", false, false, {"osr-pack-v1.3.0-win64.zip"}, "windows only"},
        {"pack-v1.4.0", true, false, {"osr-pack-v1.4.0-linux.zip"}, "draft"},
        {"pack-v1.5.0", false, true, {"osr-pack-v1.5.0-linux.zip"}, "pre"},
        {"pack-v1.2.0", false, false, {"osr-pack-v1.2.0-linux.zip"}, "one two"},
        {"v9.0.0", false, false, {"osr-v9.0.0-linux.zip"}, "not this game's"},
    };
    struct Case {
        const char* what;
        std::string installed;
        Platform platform;
        int state;
        const char* message;
        const char* tag;
    };
    // State 3 comes with an offer, 4 with "is the newest" and 2 when nothing fits the platform. An
    // installed tag newer than every release is named in the message while release.tag still names
    // pack-v1.2.0, and a bare "1.0" is compared as a version.
    const Case cases[] = {
        {"nothing installed", "", Platform::Linux, 3, "Osric 1.2.0 can be installed.", "pack-v1.2.0"},
        {"an older one installed", "pack-v1.1.0", Platform::Linux, 3, "Osric 1.2.0 is out (installed: 1.1.0).",
         "pack-v1.2.0"},
        {"the newest installed", "pack-v1.2.0", Platform::Linux, 4, "Osric 1.2.0 is the newest.", "pack-v1.2.0"},
        {"newer than every release", "pack-v2.0.0", Platform::Linux, 4, "Osric 2.0.0 is the newest.",
         "pack-v1.2.0"},
        {"a bare version installed", "1.0", Platform::Linux, 3, "Osric 1.2.0 is out (installed: 1.0).",
         "pack-v1.2.0"},
        {"Windows has a newer one", "pack-v1.2.0", Platform::Windows, 3,
         "Osric 1.3.0 is out (installed: 1.2.0).", "pack-v1.3.0"},
        {"nothing for a Mac", "pack-v1.2.0", Platform::Mac, 2, "No release of Osric for this computer yet.", ""},
    };
    // Both hosts' list formats must give identical verdicts.
    for (Host host : {Host::github, Host::gitea}) {
        for (const Case& c : cases) {
            const GameVerdict verdict = judge_game(osr, c.installed, {answer(host_list(host, releases))}, c.platform);
            EXPECT_EQ(verdict.state, c.state) << c.what;
            EXPECT_EQ(verdict.message, c.message) << c.what;
            EXPECT_EQ(verdict.release.tag, c.tag) << c.what;
            EXPECT_EQ(verdict.platform, c.platform) << c.what;
            // The notes list the game's releases, also those without a
            // package here, and never drafts, pre-releases or other tags.
            ASSERT_EQ(verdict.notes.size(), 3u) << c.what;
            EXPECT_EQ(verdict.notes[0].tag, "pack-v1.3.0");
            EXPECT_EQ(verdict.notes[1].tag, "pack-v1.2.0");
            EXPECT_EQ(verdict.notes[2].tag, "pack-v1.1.0");
        }
    }
}

TEST_F(GameVerdicts, ChecksThatCouldNotBeDone)
{
    struct Case {
        const char* what;
        std::vector<Answer> answers;
        const char* message;
    };
    // Every failed check gives state 1 with no notes and no release; a list that is not JSON is
    // reported with the reader's fault even when a second answer is empty.
    const Case cases[] = {
        {"no answers", {}, "Could not check for Osric."},
        {"unreachable with an error", {answer("", "timed out")}, "Could not reach the releases of Osric: timed out."},
        {"unreachable without an error", {answer("")}, "Could not reach the releases of Osric."},
        {"not JSON", {answer("oops"), answer("")}, "The releases list for Osric could not be read (not JSON at byte 0)."},
    };
    for (const Case& c : cases) {
        const GameVerdict verdict = judge_game(osr, "pack-v1.0.0", c.answers, Platform::Linux);
        EXPECT_EQ(verdict.state, 1) << c.what;
        EXPECT_EQ(verdict.message, c.message) << c.what;
        EXPECT_TRUE(verdict.notes.empty());
        EXPECT_EQ(verdict.release.tag, "");
    }
    // One readable empty list outweighs a host that is down: state 2, not 1.
    const GameVerdict empty = judge_game(osr, "", {answer("[]"), answer("", "down")}, Platform::Linux);
    EXPECT_EQ(empty.state, 2);
    EXPECT_EQ(empty.message, "No release of Osric for this computer yet.");
}

TEST_F(GameVerdicts, TheChosenCopyAndItsPackage)
{
    // The last two answer() arguments come back as from_first_home and unsigned_sums_allowed on
    // the chosen release, as the checks below show.
    const std::vector<Answer> answers = {
        answer(host_list(Host::gitea, {{"qm-v1.3.0", false, false, {"Quillmoor-1.3.0.AppImage"}}}), "", false, true),
        answer(host_list(Host::github, {{"qm-v1.3.0", false, false, {"qm-qm-v1.3.0-win64.zip"}},
                                        {"qm-v1.2.0", false, false, {"qm-qm-v1.2.0-linux.zip"}}}),
               "", true, false),
    };
    // The primary home's copy lacks the Linux package: the mirror's is chosen.
    const GameVerdict verdict = judge_game(1, "qm-v1.2.0", answers, Platform::Linux);
    EXPECT_EQ(verdict.state, 3);
    EXPECT_FALSE(verdict.release.from_first_home);
    EXPECT_TRUE(verdict.release.unsigned_sums_allowed);
    const Asset* asset = release_game_asset(verdict);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->name, "Quillmoor-1.3.0.AppImage");
    // On Windows the primary home's copy of qm-v1.3.0 holds the package; game 2's names match
    // nothing in either list.
    EXPECT_EQ(newest_game_release(1, merge_answers(answers), Platform::Windows)->tag, "qm-v1.3.0");
    EXPECT_EQ(newest_game_release(2, merge_answers(answers), Platform::Linux), nullptr);

    // A tag outside game 1, or a platform the release has no package for, gives no asset.
    GameVerdict stranger = verdict;
    stranger.release.tag = "vdr-v1.0.0";
    EXPECT_EQ(release_game_asset(stranger), nullptr);
    GameVerdict elsewhere = verdict;
    elsewhere.platform = Platform::Mac;
    EXPECT_EQ(release_game_asset(elsewhere), nullptr);
}

} // namespace
