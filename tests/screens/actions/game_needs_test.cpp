/*
 * Checks the question the launcher asks before installing a game that needs other games. The
 * fixture publishes a catalog in which row 6 needs three games. Each test uses judged to set a
 * game's release check and clears or sets its installed program. It then calls check_needs through
 * ask with stdout captured. The tests compare the confirm text and kind, the screen, the kept
 * needs state and the logged line. In the check states used here, 3 is installable, 0 is not
 * checked yet, and 1 and 2 are the two reasons a need cannot come (internet, no download for this
 * computer).
 */
#include "screens/launcher.h"
#include "tests/screens/screen_fixture.h"
#include "tests/support/game_rows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using sdlfe::Launcher;
using screentest::checked;
using Screen = Launcher::ScreenKind;
using Confirm = Launcher::ConfirmKind;

using namespace kv3test::game_rows;

// Each test starts from the catalog below, so the size and wording of every question are fixed by
// it.
class Needs : public screentest::ScreenTest {
protected:
    Needs()
    {
        // Vedra needs three games, so that INSTALL asks about four.
        upgrades::update::Catalog catalog = screentest::fixed_games_catalog();
        // The question names these needs in this order, so the three-need case reads "Korvath 3,
        // Quillmoor and Osric".
        catalog.games[6].needs = {"kv3", "qm", "osr"};
        // Publishing replaces the run's game table that check_needs reads;
        // NothingMissingAsksNothing publishes again partway through to change it.
        upgrades::update::publish_run_games(catalog);
    }

    // The game's release check in `state`, its package `size` bytes.
    void judged(int game, int state, std::uint64_t size = 0)
    {
        // The size is in bytes and is summed into the question's "Up to" figure, so 1000000 bytes
        // show as 1.0 MB.
        launcher.games[static_cast<std::size_t>(game)].check = checked(state, "v1.0.0", game, size);
    }

    // `only` asks about the needs without the game itself, and `asked` receives check_needs'
    // return value when it is given.
    std::string ask(int game, bool only, bool* asked = nullptr)
    {
        // Capture has to begin before the call so the "needs:" log line lands in the returned
        // text.
        testing::internal::CaptureStdout();
        const bool shown = launcher.actions.check_needs(game, only);
        if (asked != nullptr) {
            *asked = shown;
        }
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(Needs, TheQuestionsText)
{
    struct Case {
        const char* name;
        int game;
        bool only;
        std::vector<int> installed;
        std::vector<std::pair<int, int>> states;  // game, state; the rest are installable (3)
        std::string text;
    };
    // Worked case "game and both needs": kv1 needs kv3 and qm, and each of the three is judged
    // installable at 1000000 bytes, so the question offers all three at 3.0 MB.
    const Case cases[] = {
        {"game and both needs",
         kv1,
         false,
         {},
         {},
         "Korvath 1 Rewoven needs Korvath 3 and Quillmoor. Install all three? Up to 3.0 MB."},
        {"three needs",
         vdr,
         false,
         {},
         {},
         "Vedra and the Very Long Name needs Korvath 3, Quillmoor and Osric. Install all 4? Up to 4.0 MB."},
        {"one need with the game",
         kv1,
         false,
         {qm},
         {},
         "Korvath 1 Rewoven needs Korvath 3. Install both? Up to 2.0 MB."},
        {"only the needs, one missing",
         kv1,
         true,
         {kv3},
         {},
         "Korvath 1 Rewoven needs Quillmoor. Install it? Up to 1.0 MB."},
        {"only the needs, both missing",
         kv1,
         true,
         {},
         {},
         "Korvath 1 Rewoven needs Korvath 3 and Quillmoor. Install them? Up to 2.0 MB."},
        {"one need offline",
         kv1,
         false,
         {},
         {{qm, 1}},
         "Korvath 1 Rewoven needs Korvath 3. Install both? Up to 2.0 MB. It also needs Quillmoor, which can't be "
         "downloaded right now (check the internet connection)."},
        {"one need without a download",
         kv1,
         false,
         {kv3},
         {{qm, 2}},
         "Korvath 1 Rewoven needs Quillmoor, which can't be downloaded right now (no download for this computer "
         "yet). Install Korvath 1 Rewoven on its own?"},
        {"only the needs, none can come",
         kv1,
         true,
         {},
         {{kv3, 2}, {qm, 1}},
         "Korvath 1 Rewoven needs Korvath 3 and Quillmoor, which can't be downloaded right now (no download for "
         "this computer yet)."},
    };
    // Each case starts from the same ground, so no install or state leaks from one case into the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows 0 to 6 are reset, which covers row 6 (Vedra) and all its needs.
        for (int game = 0; game < 7; ++game) {
            judged(game, 3, 1000000);
            launcher.games[static_cast<std::size_t>(game)].program.clear();
        }
        for (const int game : c.installed) {
            // Any non-empty program counts as installed, so that game drops out of the question
            // and its size is not added.
            launcher.games[static_cast<std::size_t>(game)].program = "/games/program";
        }
        for (const auto& [game, state] : c.states) {
            judged(game, state);
        }
        // A non-empty status is set first, so the later check proves that asking clears it.
        launcher.view.status = "kept";
        bool shown = false;
        const std::string log = ask(c.game, c.only, &shown);
        EXPECT_TRUE(shown);
        EXPECT_EQ(launcher.view.confirm_text, c.text);
        EXPECT_EQ(launcher.view.confirm_kind, Confirm::needs);
        EXPECT_EQ(launcher.view.screen, Screen::confirm);
        EXPECT_EQ(launcher.actions.kept.needs_game, c.game);
        EXPECT_EQ(launcher.actions.kept.needs_only, c.only);
        EXPECT_EQ(launcher.view.status, "");
        // The log repeats the question text word for word after the "kv3: launcher: needs: "
        // prefix.
        EXPECT_NE(log.find("kv3: launcher: needs: " + c.text + "\n"), std::string::npos) << log;
    }
}

// kv3 fails for the internet reason (1) and qm has no download (2). Both reasons are logged by
// game id, and the question gives only kv3's reason because kv3 is met first.
TEST_F(Needs, TheReasonsOfANeedThatCannotComeAreLogged)
{
    judged(kv1, 3, 1000000);
    judged(kv3, 1);
    judged(qm, 2);
    const std::string log = ask(kv1, false);
    EXPECT_NE(log.find("kv3: launcher: needs: kv1 needs kv3, which cannot be installed from here now (check the "
                       "internet connection)\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("kv3: launcher: needs: kv1 needs qm, which cannot be installed from here now (no download for "
                       "this computer yet)\n"),
              std::string::npos)
        << log;
    // The first reason met is the question's.
    EXPECT_NE(launcher.view.confirm_text.find("(check the internet connection). Install Korvath 1 Rewoven on its own?"),
              std::string::npos)
        << launcher.view.confirm_text;
}

// The kept byte count is the sum of the three checks: (bytes - 1) + 1 + 0 = bytes.
TEST_F(Needs, TheSizeHasOneDecimalBelowTenMegabytes)
{
    struct Case {
        std::uint64_t bytes;
        const char* size;
    };
    // 9999999 bytes stays below ten megabytes, so it gets one decimal and rounds up to "10.0 MB".
    // 10000000 reaches ten and drops the decimal.
    for (const Case& c : {Case{9999999, "10.0 MB"}, Case{10000000, "10 MB"}}) {
        judged(kv3, 3, c.bytes - 1);
        judged(qm, 3, 1);
        judged(kv1, 3, 0);
        ask(kv1, false);
        EXPECT_EQ(launcher.actions.kept.needs_bytes, c.bytes);
        EXPECT_EQ(launcher.view.confirm_text,
                  std::string("Korvath 1 Rewoven needs Korvath 3 and Quillmoor. Install all three? Up to ") + c.size +
                      ".");
    }
}

// A need whose check has not run yet (state 0) holds the question back. The status shows what is
// being checked, and needs_waiting records the game and that a question is wanted.
TEST_F(Needs, ANeedNotCheckedYetWaitsForItsCheck)
{
    judged(kv1, 3);
    judged(kv3, 0);
    judged(qm, 3);
    bool shown = false;
    const std::string log = ask(kv1, true, &shown);
    // check_needs still returns true here, although no confirm screen is shown.
    EXPECT_TRUE(shown);
    EXPECT_EQ(launcher.view.status, "Checking Korvath 3...");
    EXPECT_TRUE(launcher.view.status_good);
    EXPECT_NE(launcher.view.screen, Screen::confirm);
    // -1 in needs_game means that no needs question is kept.
    EXPECT_EQ(launcher.actions.kept.needs_game, -1);
    EXPECT_TRUE(launcher.actions.kept.needs.empty());
    EXPECT_EQ(launcher.actions.kept.needs_waiting.game, kv1);
    EXPECT_TRUE(launcher.actions.kept.needs_waiting.ask);
    EXPECT_NE(log.find("kv3: launcher: needs: kv1 waits for Korvath 3's check\n"), std::string::npos) << log;

    // Once judged, the question follows.
    judged(kv3, 3);
    // Asking again after the check returns clears the waiting record and shows the question.
    ask(kv1, true, &shown);
    EXPECT_TRUE(shown);
    EXPECT_EQ(launcher.actions.kept.needs_waiting.game, -1);
    EXPECT_EQ(launcher.view.confirm_kind, Confirm::needs);
}

TEST_F(Needs, NothingMissingAsksNothing)
{
    judged(kv1, 3);
    judged(kv3, 3);
    judged(qm, 3);
    // kv3 counts as present through its program, and qm through program_given alone.
    launcher.games[kv3].program = "/games/kv3";
    // A program given at start counts as present, whatever its check.
    launcher.games[qm].program_given = true;
    // shown starts as true, so the expectation below proves that ask wrote false.
    bool shown = true;
    ask(kv1, false, &shown);
    EXPECT_FALSE(shown);
    EXPECT_EQ(launcher.view.confirm_kind, Confirm::none);
    EXPECT_EQ(launcher.actions.kept.needs_game, -1);
    // A game without needs, and one whose needs are not in the run's table.
    upgrades::update::Catalog catalog = screentest::fixed_games_catalog();
    // A need whose id names no row of the published table leads to no question.
    catalog.games[4].needs = {"nothing-here"};
    upgrades::update::publish_run_games(catalog);
    ask(osr, false, &shown);
    EXPECT_FALSE(shown);
    ask(kv3, false, &shown);
    EXPECT_FALSE(shown);
}

// The only missing need, kv3, cannot come (state 2), and qm is already installed.
TEST_F(Needs, InstallAllWithOnlyNeedsThatCannotComeAsksThePlace)
{
    judged(kv1, 3);
    judged(kv3, 2);
    launcher.games[qm].program = "/games/qm";
    // needs_go answers the needs question at once.
    launcher.options.script.needs_go = true;
    ask(kv1, false);
    // INSTALL ANYWAY closed the question and asked where the game goes.
    EXPECT_EQ(launcher.actions.kept.needs_game, -1);
    EXPECT_EQ(launcher.view.confirm_kind, Confirm::place);
    EXPECT_EQ(launcher.actions.kept.place_game, kv1);
    // No install job starts while the place question waits for its answer.
    EXPECT_EQ(launcher.jobs.work(), nullptr);
}

} // namespace
