/*
 * Tests the text helpers behind the launcher's screen wording: capitalising, joining status lines,
 * version and size wording, and which games count as updatable. The first three tests call free
 * functions on plain values. The TEST_F cases use the ScreenTest fixture's launcher: they set a
 * game's install or check fields, then read the text derived from that state. Table rows stream
 * their inputs on failure so a broken row can be found.
 */
#include "screens/view/screen_texts.h"
#include "screens/view/text_forms.h"
#include "tests/screens/screen_fixture.h"
#include "tests/screens/checks/checks_test_seam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sdlfe::BackgroundChecks;
using sdlfe::Launcher;
using screentest::ScreenTest;

using ScreenTexts = ScreenTest;
using Lines = std::vector<std::string>;

TEST(ScreenTextRules, CapitaliseJoinAndVersionLine)
{
    // Only the first character is raised; empty text stays empty and already-capitalised text is
    // unchanged.
    EXPECT_EQ(sdlfe::capitalise(""), "");
    EXPECT_EQ(sdlfe::capitalise("linked, not in use"), "Linked, not in use");
    EXPECT_EQ(sdlfe::capitalise("Ready"), "Ready");

    // Empty lines are skipped, and a line ending in a colon is followed by a space. Any other line
    // gets ": " before the next one, as in "Not installed" becoming "Not installed: Can't
    // reach...".
    const std::pair<Lines, const char*> joins[] = {
        {{}, ""},
        {{"Ready"}, "Ready"},
        {{"Not found yet:", "PLAY finds your game"}, "Not found yet: PLAY finds your game"},
        {{"Not installed", "Can't reach the server:", "the gear can install from a file"},
         "Not installed: Can't reach the server: the gear can install from a file"},
        {{"", "Coming soon"}, "Coming soon"},
    };
    for (const auto& [lines, joined] : joins) {
        EXPECT_EQ(sdlfe::join_lines(lines), joined);
    }

    // Empty and "unknown" tags give no line. A "kv1-v1.2.0" tag yields its number after "-v", and
    // a bare "0.9" is used as is. The trailing ", " lets the line be followed directly by further
    // text.
    EXPECT_EQ(sdlfe::version_line(""), "");
    EXPECT_EQ(sdlfe::version_line("unknown"), "");
    EXPECT_EQ(sdlfe::version_line("kv1-v1.2.0"), "Version 1.2.0, ");
    EXPECT_EQ(sdlfe::version_line("0.9"), "Version 0.9, ");
    // The title carries the running launcher version, the same 2.4.1 the update notes tests treat
    // as current.
    EXPECT_EQ(sdlfe::launcher_title(), "Hexfall launcher 2.4.1");
}

TEST(ScreenTextRules, LacksAndDataProgramWords)
{
    struct Lacks {
        bool music;
        bool other;
        const char* text;
    };
    // Each missing part adds its own suffix after a middle dot, and two missing parts are joined
    // with "or". The last argument names the second kind.
    const Lacks lacks[] = {
        {false, false, "Korvath 3"},
        {true, false, "Korvath 3 \u00b7 no music"},
        {false, true, "Korvath 3 \u00b7 no movies"},
        {true, true, "Korvath 3 \u00b7 no music or movies"},
    };
    for (const Lacks& c : lacks) {
        EXPECT_EQ(sdlfe::lacks_text("Korvath 3", c.music, c.other, "movies"), c.text);
    }

    struct Versions {
        const char* data;
        const char* program;
        const char* text;
    };
    // A data version of "unknown" gains "(a mod?)", while a program tag is shown unchanged. Each
    // present part ends in ", ", and with neither present the result is empty.
    const Versions versions[] = {
        {"", "", ""},
        {"1.2", "", "data 1.2, "},
        {"unknown", "", "data unknown (a mod?), "},
        {"", "v1.0.3", "program v1.0.3, "},
        {"1.2", "v1.0.3", "data 1.2, program v1.0.3, "},
    };
    for (const Versions& c : versions) {
        EXPECT_EQ(sdlfe::data_program_text(c.data, c.program), c.text) << c.data << " / " << c.program;
    }
}

TEST(ScreenTextRules, FoundLinesCutTheTrailingCommaAndSplitAtTheFirstColon)
{
    // The trailing ", " is cut and the text is split at its first colon. The folder is always
    // appended as a final line.
    const std::string ready = "Ready, official: ";
    EXPECT_EQ(sdlfe::found_lines(ready + "data 1.2, program v1.0.3, ", "/games/kv3"),
              (Lines{"Ready, official", "data 1.2, program v1.0.3", "/games/kv3"}));
    // Without versions the text ends in ": ", which is cut to its colon.
    EXPECT_EQ(sdlfe::found_lines(ready, "/games/kv3"), (Lines{"Ready, official:", "/games/kv3"}));
    // Text without a colon stays one line, and an empty folder still becomes an empty last line.
    EXPECT_EQ(sdlfe::found_lines("Found it", ""), (Lines{"Found it", ""}));
    // Trailing commas and spaces are cut repeatedly, and only the first colon splits, so "b: c"
    // keeps its own colon.
    EXPECT_EQ(sdlfe::found_lines("a: b: c, ,", "/f"), (Lines{"a", "b: c", "/f"}));
}

TEST_F(ScreenTexts, GameNamesAreJoinedLikeASentence)
{
    // Arguments are indices into the launcher's games. Two names are joined by "and", and three
    // use commas with "and" before the last.
    EXPECT_EQ(sdlfe::game_names_text({}), "");
    EXPECT_EQ(sdlfe::game_names_text({0}), "Korvath 3");
    EXPECT_EQ(sdlfe::game_names_text({0, 1}), "Korvath 3 and Quillmoor");
    EXPECT_EQ(sdlfe::game_names_text({0, 1, 2}), "Korvath 3, Quillmoor and Korvath 1 Rewoven");
}

TEST_F(ScreenTexts, Kv1NeedsNameWhatIsNotFoundYet)
{
    struct Case {
        bool main_found;
        std::string main_folder;
        std::string expansion;
        const char* text;
    };
    // Whichever of the main game and the expansion lacks a folder is named, and "it" or "them"
    // agrees with the count.
    const Case cases[] = {
        {true, "/c/kv3", "/c/qm", ""},
        {false, "", "/c/qm", "needs Korvath 3: find it in GAME FILES"},
        {false, "", "", "needs Korvath 3 and Quillmoor: find them in GAME FILES"},
        {true, "/c/kv3", "", "needs Quillmoor: find it in GAME FILES"},
        // Found without a folder is not found.
        {true, "", "/c/qm", "needs Korvath 3: find it in GAME FILES"},
    };
    for (const Case& c : cases) {
        // The version stays fixed at "1.2"; only the found flag and folder vary per row.
        launcher.installs.kv3_install = {c.main_found, c.main_folder, "1.2"};
        launcher.installs.expansion_folder = c.expansion;
        EXPECT_EQ(sdlfe::kv1_needs_text(launcher), c.text) << c.main_folder << " / " << c.expansion;
    }
}

TEST_F(ScreenTexts, ReleaseTextFollowsTheCheck)
{
    struct Case {
        int state;
        const char* tag;
        std::uint64_t size;
        const char* text;
    };
    // Sizes are in bytes. 52428800 is 50 × 1048576, which gives "(50 MB)", while 1000 bytes shows
    // "(under 1 MB)". The row with state 4 and size 0 shows no size.
    const Case cases[] = {
        {0, "", 0, "Checking for the newest version..."},
        {1, "", 0, "Can't reach the server:\nthe gear can install from a file"},
        {2, "", 0, "No download for this computer yet"},
        {3, "osr-v1.2.0", 52428800, "DOWNLOAD gets 1.2.0 (50 MB)"},
        {4, "osr-v1.2.0", 0, "DOWNLOAD gets 1.2.0"},
        {3, "osr-v1.2.0", 1000, "DOWNLOAD gets 1.2.0 (under 1 MB)"},
    };
    for (const Case& c : cases) {
        launcher.games[4].check = screentest::checked(c.state, c.tag, 4, c.size);
        EXPECT_EQ(sdlfe::release_text(launcher, 4), c.text) << c.state;
    }
    // Indices outside the games list give empty text.
    EXPECT_EQ(sdlfe::release_text(launcher, -1), "");
    EXPECT_EQ(sdlfe::release_text(launcher, 10), "");
}

TEST_F(ScreenTexts, OnlyGamesTheLauncherMayReplaceAreUpdatable)
{
    // 0: given beside the launcher; 2: installed, newer out; 3: installed,
    // newest; 4: not installed, release out; 5: linked, newer out.
    launcher.games[0].program_given = true;
    launcher.games[0].install_kind = Launcher::install_beside;
    launcher.games[2].install_kind = Launcher::install_record;
    launcher.games[3].install_kind = Launcher::install_record;
    launcher.games[5].install_kind = Launcher::install_linked;
    // Game 0 gets a newer check but is beside the launcher, and game 4 has one but no install.
    // Game 3's check state differs, so only the record install 2 and the linked install 5 remain.
    for (int i : {0, 2, 4, 5}) {
        launcher.games[static_cast<std::size_t>(i)].check = screentest::checked(3, "v9.0.0");
    }
    launcher.games[3].check = screentest::checked(4, "v9.0.0");
    EXPECT_EQ(sdlfe::updatable_games(launcher), (std::vector<int>{2, 5}));
    EXPECT_EQ(sdlfe::update_all_count(launcher), 2);
    // Giving the launcher a pending update of its own adds one to the count, 2 + 1 = 3.
    BackgroundChecks::TestSeam::launcher_update(launcher.checks) = std::make_shared<upgrades::update::Verdict>();
    EXPECT_EQ(sdlfe::update_all_count(launcher), 3);
}

} // namespace
