/*
 * Tests for how the launcher builds each game's card. Each test sets fields on the fixture's
 * launcher, such as programs, status answers, release checks, install records and running jobs. It
 * then calls fill_cards or files_card and compares lines, labels, ids and flags. The cards helper
 * wraps every fill_cards call in stdout capture, so logged holds only what that one build wrote.
 * That lets the last two tests check that entry lines are written once, and again only when a
 * card's text changes.
 */
#include "tests/screens/screen_fixture.h"
#include "tests/screens/checks/checks_test_seam.h"

#include "screens/jobs/work.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using sdlfe::BackgroundChecks;
using sdlfe::Launcher;
using screentest::ScreenTest;
using Lines = std::vector<std::string>;

// Helpers index launcher.games with a game number cast to size_t, so callers must pass one of the
// seven numbers, 0 to 6, that the run's cards cover.
class GameCards : public ScreenTest {
protected:
    // Resets every running-game slot to a default RunningGame when the test ends, so no slot a
    // test filled stays filled in the launcher's running list.
    ~GameCards() override
    {
        for (sdlfe::RunningGame& slot : launcher.running.testing_slots()) {
            slot = sdlfe::RunningGame{};
        }
    }

    // The cards of the run, with the log lines they write kept out of the
    // test's output.
    std::vector<sdlfe::Card> cards()
    {
        // Capture starts before fill_cards and is read right after it; GetCapturedStdout also ends
        // the capture, so each call leaves logged with exactly that build's output.
        testing::internal::CaptureStdout();
        std::vector<sdlfe::Card> made = launcher.builder.cards.fill_cards();
        logged = testing::internal::GetCapturedStdout();
        return made;
    }

    // Sets the status and marks it answered together; the InstalledGameLinesFollowItsFilesState
    // cases show an unanswered status still gives the "Installed" lines, so both steps are needed
    // for the files state to show.
    void answered(int game, const orvex::GameStatus& status)
    {
        launcher.games[static_cast<std::size_t>(game)].status = status;
        launcher.checks.set_status_answered(static_cast<std::size_t>(game), true);
    }

    // Game 4, for example, gets "/games/4/run"; a non-empty program is what moves a card off its
    // download form in these tests.
    void give_program(int game)
    {
        launcher.games[static_cast<std::size_t>(game)].program = "/games/" + std::to_string(game) + "/run";
    }

    // Stdout of the most recent cards() call; empty when that build logged nothing.
    std::string logged;
};

// Games 4 to 6 have no program, so their release check alone picks the card. State 2 gives a dim,
// disabled "Coming soon". State 1 gives an offline DOWNLOAD that is disabled. State 3 with a tag
// gives an enabled DOWNLOAD naming the version with its "vdr-v" prefix cut.
TEST_F(GameCards, GamesWithoutAProgramGetTheirDownloadCard)
{
    launcher.games[4].check = screentest::checked(2, "");
    launcher.games[5].check = screentest::checked(1, "");
    launcher.games[6].check = screentest::checked(3, "vdr-v1.0.0");
    const std::vector<sdlfe::Card> made = cards();
    ASSERT_EQ(made.size(), 7u);

    const sdlfe::Card& soon = made[4];
    EXPECT_EQ(soon.lines, Lines{"Coming soon"});
    EXPECT_EQ(soon.label, "COMING SOON");
    EXPECT_EQ(soon.id, 114);
    EXPECT_FALSE(soon.enabled);
    EXPECT_TRUE(soon.dim);
    EXPECT_EQ(soon.title, "OSRIC");

    const sdlfe::Card& offline = made[5];
    EXPECT_EQ(offline.lines, (Lines{"Not installed", "Can't reach the server:", "the gear can install from a file"}));
    // One keeps entry per line, all zero for the offline card's three lines.
    EXPECT_EQ(offline.keeps, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(offline.label, "DOWNLOAD");
    EXPECT_EQ(offline.id, 115);
    EXPECT_FALSE(offline.enabled);
    EXPECT_FALSE(offline.dim);
    // The offline download card is tied to no game, unlike a PLAY card, which carries its index.
    EXPECT_EQ(offline.game, -1);

    const sdlfe::Card& out = made[6];
    EXPECT_EQ(out.lines, (Lines{"Not installed", "DOWNLOAD gets 1.0.0"}));
    EXPECT_TRUE(out.enabled);

    // Without kv1's program its card says what it will need.
    EXPECT_EQ(made[2].lines.back(), "Needs KV3 and Quillmoor to play");
    EXPECT_EQ(made[2].id, 112);
}

// A ready game with a newer release shows three lines: state and version, folder, and the update.
// The version comes from the status ("1.1") until the launcher's own record is found, whose tag
// "osr-v1.1.5" shows as "1.1.5". A program given beside the launcher drops the update line.
TEST_F(GameCards, AReadyGameWithAnUpdateOutSaysBoth)
{
    give_program(4);
    answered(4, screentest::status_of(1, "/data/osr", "", "1.1"));
    launcher.games[4].check = screentest::checked(3, "osr-v1.2.0");
    const sdlfe::Card card = cards()[4];
    EXPECT_EQ(card.lines, (Lines{"Ready \u00b7 1.1", "/data/osr", "Update 1.2.0 is ready"}));
    EXPECT_EQ(card.keeps.size(), 3u);
    EXPECT_EQ(card.id, 154);
    EXPECT_EQ(card.label, "PLAY");
    EXPECT_EQ(card.game, 4);
    // offers_update agrees with the card: true while the third line is shown, false once
    // program_given removes it.
    EXPECT_TRUE(launcher.games.offers_update(4));

    // The launcher's own install record names the version.
    launcher.games[4].record_found = true;
    launcher.games[4].record.tag = "osr-v1.1.5";
    EXPECT_EQ(cards()[4].lines[0], "Ready \u00b7 1.1.5");

    // A program given beside the launcher is never offered an update.
    launcher.games[4].program_given = true;
    EXPECT_EQ(cards()[4].lines.size(), 2u);
    EXPECT_FALSE(launcher.games.offers_update(4));
}

// Table of statuses for game 3, which has a program. status_of's arguments are files state,
// files_where, note and version, in that order, as the fields set in these tests show.
TEST_F(GameCards, InstalledGameLinesFollowItsFilesState)
{
    give_program(3);
    using screentest::status_of;
    orvex::GameStatus missing_maps = status_of(2);
    missing_maps.files_missing = {"maps", "sounds"};
    struct Case {
        bool answered;
        orvex::GameStatus status;
        Lines lines;
    };
    // Unanswered rows show "Installed" with the status version if any. Answered rows follow the
    // files state: 0 not found, 1 ready (or found but not set up when the note says so), and 2 not
    // ready with the note. Failing that, the first name in files_missing ("maps" of "maps",
    // "sounds") is used, and then a PLAY hint.
    const Case cases[] = {
        {false, status_of(0, "", "", "0.9"), {"Installed \u00b7 0.9", "PLAY sets it up"}},
        {false, status_of(0), {"Installed", "PLAY sets it up"}},
        {true, status_of(1, "", "found by the search, not set up yet"),
         {"Game files found, not set up yet", "PLAY sets them up"}},
        {true, status_of(1, "/d", "from a disc", "2.0"),
         {"Ready \u00b7 2.0", "/d", "from a disc"}},
        {true, status_of(0), {"Game files not found yet", "PLAY finds them"}},
        {true, status_of(2, "", "half there"), {"Game files not ready", "half there"}},
        {true, status_of(2), {"Game files not ready", "PLAY sets them up"}},
        {true, missing_maps, {"Game files not ready", "Missing: maps"}},
    };
    for (const Case& c : cases) {
        launcher.games[3].status = c.status;
        launcher.checks.set_status_answered(3, c.answered);
        // The streamed files state and note name the failing row, since the table has no case
        // names.
        EXPECT_EQ(cards()[3].lines, c.lines) << c.status.files_state << " " << c.status.note;
    }
}

// files_card(2) walks kv1's needs in order. With no kv3 program it offers GET Korvath 3 (210).
// With a kv3 program but no install it offers SET UP (220). Once kv3's files are known, only
// Quillmoor is left (211). When both are met it returns id 0, and the card falls back to PLAY.
TEST_F(GameCards, NeedsBecomeTheButtonOfTheFirstGameStillMissing)
{
    // kv1 needs kv3 and qm; neither has a program.
    give_program(2);
    // With kv1's program known, the card's first line reports the Rewoven as ready while the 1989
    // game is not yet found.
    launcher.installs.kv1_program_known = true;
    sdlfe::FilesCard files = launcher.builder.cards.files_card(2);
    EXPECT_EQ(files.id, 210);
    EXPECT_EQ(files.label, "GET Korvath 3");
    EXPECT_EQ(files.missing, "Missing: Korvath 3, Quillmoor");

    sdlfe::Card card = cards()[2];
    EXPECT_EQ(card.id, 210);
    EXPECT_EQ(card.label, "GET Korvath 3");
    EXPECT_EQ(card.missing, "Missing: Korvath 3, Quillmoor");
    EXPECT_EQ(card.lines, (Lines{"Rewoven ready \u00b7 1989 game not found yet", "Needs KV3 and Quillmoor"}));

    // kv3 is installed but its game files are not known: SET UP comes first.
    give_program(0);
    files = launcher.builder.cards.files_card(2);
    EXPECT_EQ(files.id, 220);
    EXPECT_EQ(files.label, "SET UP Korvath 3");
    EXPECT_EQ(files.missing, "Missing: Korvath 3's game files, Quillmoor");

    // Its files found: qm is what is left.
    launcher.installs.kv3_install = {true, "/c/kv3", "1.2"};
    files = launcher.builder.cards.files_card(2);
    EXPECT_EQ(files.id, 211);
    EXPECT_EQ(files.missing, "Missing: Quillmoor");
    EXPECT_EQ(cards()[2].lines[1], "Needs Quillmoor");

    // Quillmoor counts as present only with both its program and its expansion folder set.
    launcher.games[1].program = "/games/qm/run";
    launcher.installs.expansion_folder = "/c/qm";
    files = launcher.builder.cards.files_card(2);
    EXPECT_EQ(files.id, 0);
    EXPECT_EQ(files.missing, "");
    card = cards()[2];
    EXPECT_EQ(card.id, 4);
    EXPECT_EQ(card.label, "PLAY");
    // kv1's status never got an answer, so the PLAY card's second line offers to ask again.
    EXPECT_EQ(card.lines[1], "It did not answer: PLAY asks again");

    // A game without a program needs nothing, and an index outside the run neither.
    EXPECT_EQ(launcher.builder.cards.files_card(3).id, 0);
    // Out-of-range indices, -1 and 9 for a seven-game run, give an empty FilesCard instead of
    // failing.
    EXPECT_EQ(launcher.builder.cards.files_card(-1).id, 0);
    EXPECT_EQ(launcher.builder.cards.files_card(9).id, 0);
}

// GET GAME FILES depends on the catalog's compact source for game 4, whose entry requires version
// 1.5.0. Status version 1.4.0 gives no sources, and 1.5.0 does. Setup 0 makes the sources unused,
// but a recorded originals_problem still keeps the 234 button so the fetch can be retried.
TEST_F(GameCards, MissingOriginalFilesAskForGetGameFiles)
{
    upgrades::update::Catalog catalog = upgrades::update::this_run_catalog();
    catalog.games[4].compact = {
        {"https://example.invalid/c.tar.xz", std::string(64, 'a'), "c.tar.xz", "", 10, "1.5.0"}};
    // The edited catalog must be published before the checks below, since the launcher reads the
    // run's published games.
    upgrades::update::publish_run_games(catalog);
    give_program(4);
    orvex::GameStatus unfound = screentest::status_of(0, "", "", "1.4.0");
    // setup 1 with files state 0: the program can set itself up but has not found its files.
    unfound.setup = 1;
    answered(4, unfound);
    // The compact source needs 1.5.0 or newer.
    EXPECT_FALSE(launcher.queries.has_original_sources(4));
    EXPECT_EQ(launcher.builder.cards.files_card(4).id, 0);

    launcher.games[4].status.version = "1.5.0";
    EXPECT_TRUE(launcher.queries.has_original_sources(4));
    const sdlfe::FilesCard files = launcher.builder.cards.files_card(4);
    EXPECT_EQ(files.id, 234);
    EXPECT_EQ(files.label, "GET GAME FILES");
    EXPECT_EQ(files.missing, "Missing: its game files");
    sdlfe::Card card = cards()[4];
    EXPECT_EQ(card.id, 234);
    EXPECT_EQ(card.lines, (Lines{"Game files not found yet", "Not downloaded yet"}));

    // A stored problem text replaces "Not downloaded yet" as the card's second line.
    launcher.games[4].originals_problem = "The download stopped";
    EXPECT_EQ(cards()[4].lines[1], "The download stopped");

    // A program that cannot set itself up has no use for the sources.
    launcher.games[4].status.setup = 0;
    EXPECT_FALSE(launcher.queries.has_original_sources(4));
    // ... but a failed fetch still offers to try again.
    EXPECT_EQ(launcher.builder.cards.files_card(4).id, 234);
}

// Korvath 3 and Quillmoor cards read the launcher's install fields rather than a status answer.
// Versions from program_versions show as given ("v1.0.3", "qm-v2.0.1"), while kv3's data version
// comes from kv3_install. Clearing kv3_install turns Quillmoor's card into a 220 button, because
// the expansion cannot play without it.
TEST_F(GameCards, MainGameAndExpansionCards)
{
    give_program(0);
    give_program(1);
    launcher.installs.program_versions = {"v1.0.3", "qm-v2.0.1", ""};
    sdlfe::Card kv3 = cards()[0];
    EXPECT_EQ(kv3.lines, (Lines{"Not found yet:", "PLAY finds your game"}));
    EXPECT_EQ(kv3.id, 1);
    EXPECT_EQ(kv3.game, 0);

    launcher.installs.kv3_install = {true, "/c/kv3", "1.2"};
    launcher.installs.expansion_folder = "/c/qm";
    const std::vector<sdlfe::Card> made = cards();
    EXPECT_EQ(made[0].lines, (Lines{"Ready, official", "data 1.2, program v1.0.3", "/c/kv3"}));
    EXPECT_EQ(made[1].lines, (Lines{"Ready, official", "program qm-v2.0.1", "/c/qm"}));
    EXPECT_EQ(made[1].id, 2);

    // The expansion needs the main game: without its files it cannot play.
    launcher.installs.kv3_install = {};
    const sdlfe::Card qm = cards()[1];
    EXPECT_EQ(qm.id, 220);
    EXPECT_EQ(qm.lines, (Lines{"Game files not here yet", "Not downloaded yet"}));
}

// All seven games get a program and check state 4, except game 6, whose program is cleared again.
// A running job then leaves only cards 0 and 1 enabled.
TEST_F(GameCards, WhileAJobRunsOnlyTheMainGameAndItsExpansionStayPlayable)
{
    for (int game = 0; game < 7; ++game) {
        give_program(game);
        launcher.games[static_cast<std::size_t>(game)].check = screentest::checked(4, "v1.0.0");
    }
    launcher.games[6].program.clear();
    launcher.installs.kv1_program_known = true;
    launcher.installs.kv3_install = {true, "/c/kv3", "1.2"};
    launcher.installs.expansion_folder = "/c/qm";
    // Assigning a fresh work object is what makes a job count as running for the cards.
    launcher.jobs.testing_work() = sdlfe::new_work();
    const std::vector<sdlfe::Card> made = cards();
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i].enabled, i < 2) << i;
    }
}

// The first build logs one entry per card plus the launcher footer. A second build with nothing
// changed logs nothing. The long Vedra name appears whole in the log.
TEST_F(GameCards, EntryLinesAreLoggedOnceAndKv1sOnceItsAskIsDone)
{
    give_program(4);
    cards();
    EXPECT_NE(logged.find("kv3: launcher: entry KORVATH 3: Not installed\n"), std::string::npos);
    EXPECT_NE(logged.find("kv3: launcher: entry QUILLMOOR: Not installed\n"), std::string::npos);
    EXPECT_NE(logged.find("kv3: launcher: footer Hexfall launcher 2.4.1\n"), std::string::npos);
    EXPECT_NE(logged.find("kv3: launcher: entry KORVATH 1: Not installed\n"), std::string::npos);
    EXPECT_NE(logged.find("kv3: launcher: entry OSTRAND ORIGINAL: Installed: PLAY sets it up\n"), std::string::npos);
    EXPECT_NE(logged.find("kv3: launcher: entry VEDRA AND THE VERY VERY LONG NAME: Not installed: "
                          "Checking for the newest version...\n"),
              std::string::npos);
    // Nothing changed since the previous call, so this build must write no line at all.
    cards();
    EXPECT_EQ(logged, "");
}

} // namespace

namespace {

// A pending LaterAsk in slot 2 holds back kv1's answer. While it is not done, the card says
// "Checking the Rewoven..." and logs no KORVATH 1 entry. Once done, the card turns to the
// did-not-answer line and logs it once, and a further build logs nothing for it.
TEST_F(GameCards, Kv1WaitsForItsPendingStatusAskBeforeItsEntryIsLogged)
{
    give_program(2);
    launcher.installs.kv1_program_known = true;
    launcher.installs.kv3_install = {true, "/c/kv3", "1.2"};
    launcher.games[1].program = "/games/qm/run";
    launcher.installs.expansion_folder = "/c/qm";
    auto ask = std::make_shared<BackgroundChecks::LaterAsk>();
    // The test seam places the shared ask in game 2's slot; the test keeps its own pointer so it
    // can flip done later.
    BackgroundChecks::TestSeam::later_ask(launcher.checks, 2) = ask;
    EXPECT_EQ(cards()[2].lines[1], "Checking the Rewoven...");
    EXPECT_EQ(logged.find("entry KORVATH 1"), std::string::npos);

    ask->done = true;
    EXPECT_EQ(cards()[2].lines[1], "It did not answer: PLAY asks again");
    EXPECT_NE(logged.find("kv3: launcher: entry KORVATH 1: Did not answer: PLAY asks again\n"), std::string::npos);
    cards();
    EXPECT_EQ(logged.find("entry KORVATH 1"), std::string::npos);
}

} // namespace
