/*
 * Tests for building the main screen: one panel per shown catalog game, the buttons in each panel,
 * the update row, QUIT, and the update-all box. build wraps build_screen in stdout capture, so
 * tests can check which section, card and screen lines were logged and that a rebuild with no
 * change logs none. ids gives the button ids in order, and button looks one up by id, returning
 * nullptr when absent. mark_running puts a non-null process pointer in a game's slot, and the
 * destructor clears every slot.
 */
#include "tests/screens/screen_fixture.h"
#include "tests/screens/checks/checks_test_seam.h"

#include "screens/jobs/work.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sdlfe::BackgroundChecks;
using sdlfe::Launcher;
using sdlfe::UiLine;
using screentest::catalog_row;
using screentest::ScreenTest;

// With the fixture's measure a line at 12 pixels holds 65 characters in 392.
const std::string fits_with_the_first(30, 'b');
// 60 characters: after "Game files not ready · " (23) that makes 83, over 65, so it keeps its own
// line. After "Ready · " (8) it makes 68, still over. The 30 of fits_with_the_first plus "Ready ·
// " is 38, so it joins.
const std::string too_long_to_join(60, 'c');

class MainScreen : public ScreenTest {
protected:
    // Also clears the slot mark_running set, which holds the address of this fixture's logged
    // string.
    ~MainScreen() override
    {
        for (sdlfe::RunningGame& slot : launcher.running.testing_slots()) {
            slot = sdlfe::RunningGame{};
        }
    }

    // Builds the screen and keeps its log.
    void build()
    {
        // Capture must wrap exactly one build so logged holds only that build's lines.
        testing::internal::CaptureStdout();
        launcher.builder.build_screen();
        logged = testing::internal::GetCapturedStdout();
    }

    std::vector<int> ids() const
    {
        std::vector<int> list;
        for (const Launcher::Button& button : launcher.view.buttons) {
            list.push_back(button.id);
        }
        return list;
    }

    // Returns the first button with the id, or nullptr; tests ASSERT_NE before dereferencing where
    // the button may be absent.
    const Launcher::Button* button(int id) const
    {
        for (const Launcher::Button& one : launcher.view.buttons) {
            if (one.id == id) {
                return &one;
            }
        }
        return nullptr;
    }

    // Marks the game's slot as running; the process is never touched.
    void mark_running(int game)
    {
        // The slot gets logged's address, which lives as long as the fixture and is cleared in the
        // destructor.
        launcher.running.testing_slot(static_cast<std::size_t>(game)).process = reinterpret_cast<SDL_Process*>(&logged);
    }

    std::string logged;
};

// With every catalog game removed there are no panels and only two buttons, 49 and 3. No button
// takes focus, and the screen log lists both labels in order.
TEST_F(MainScreen, WithoutShownGamesOnlyTheUpdateRowAndQuitShow)
{
    screentest::publish_removed_games();
    build();
    EXPECT_TRUE(launcher.view.panels.empty());
    EXPECT_EQ(ids(), (std::vector<int>{49, 3}));
    EXPECT_EQ(launcher.view.buttons[0].label, "CHECK FOR UPDATES");
    EXPECT_EQ(launcher.view.buttons[0].style, "flat updates");
    EXPECT_EQ(launcher.view.buttons[0].place, "row");
    EXPECT_EQ(launcher.view.buttons[1].label, "QUIT");
    EXPECT_EQ(launcher.view.buttons[1].style, "flat");
    EXPECT_EQ(launcher.view.focus, -1);
    EXPECT_NE(logged.find("kv3: launcher: screen main: CHECK FOR UPDATES, QUIT\n"), std::string::npos);
}

// A section heading shows only on the first panel of a run. For SAGA, SAGA, SAGA, "", MORE, MORE,
// SAGA the panels carry SAGA, "", "", "", MORE, "", SAGA, and the log writes SAGA, MORE, then SAGA
// again. Only game 4 has a program, so it alone gets PLAY and a gear in its panel.
TEST_F(MainScreen, PanelsFollowTheCatalogWithTheirButtonsAndSections)
{
    upgrades::update::Catalog catalog = upgrades::update::this_run_catalog();
    const char* const sections[] = {"SAGA", "SAGA", "SAGA", "", "MORE", "MORE", "SAGA"};
    for (std::size_t i = 0; i < catalog.games.size(); ++i) {
        catalog.games[i].section = sections[i];
        catalog.games[i].badge = "badge_" + catalog.games[i].key + ".png";
    }
    upgrades::update::publish_run_games(catalog);
    launcher.games[4].program = "/g/osr";
    launcher.games[4].check = screentest::checked(4, "v1.0.0");
    build();

    ASSERT_EQ(launcher.view.panels.size(), 7u);
    const sdlfe::UiPanel& first = launcher.view.panels[0];
    EXPECT_EQ(first.buttons, "panel0");
    EXPECT_EQ(first.title, "Korvath 3");
    EXPECT_EQ(first.badge, "badge_kv3.png?76");
    EXPECT_TRUE(first.on);
    std::vector<std::string> shown;
    for (const sdlfe::UiPanel& panel : launcher.view.panels) {
        shown.push_back(panel.section);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"SAGA", "", "", "", "MORE", "", "SAGA"}));
    const std::size_t saga = logged.find("kv3: launcher: section SAGA\n");
    const std::size_t more = logged.find("kv3: launcher: section MORE\n");
    ASSERT_NE(saga, std::string::npos);
    ASSERT_NE(more, std::string::npos);
    EXPECT_LT(saga, more);
    // Searching from MORE's position proves the second SAGA heading is logged after it.
    EXPECT_NE(logged.find("kv3: launcher: section SAGA\n", more), std::string::npos);

    // The installed game: PLAY and its gear in its own panel's place; the
    // others only a DOWNLOAD that waits for the release check.
    const Launcher::Button* play = button(154);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->place, "panel4");
    EXPECT_EQ(play->style, "amber");
    EXPECT_EQ(play->name, "OSRIC");
    const Launcher::Button* gear = button(174);
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(gear->place, "panel4");
    EXPECT_EQ(gear->style, "gear");
    EXPECT_EQ(gear->label, "");
    EXPECT_EQ(gear->name, "OSRIC SETTINGS");
    EXPECT_EQ(button(170), nullptr);
    EXPECT_FALSE(button(110)->enabled);
    // The screen log lists every button's name in order, including the gear and the mod button of
    // Osric and the full long Vedra name.
    EXPECT_NE(logged.find("kv3: launcher: screen main: KORVATH 3, QUILLMOOR, KORVATH 1 REWOVEN, KORVATH 1, OSRIC, "
                          "OSRIC SETTINGS, OSRIC MOD, VEDRA AND THE VERY VERY LONG NAME, CHECK FOR UPDATES, QUIT\n"),
              std::string::npos);
}

// Removed (state 2) and unreleased games without panel_before_release get no panel; game 6,
// unreleased but allowed one, keeps it. An installed removed game and a released coming one bring
// the count back to 7. Offline, only installed games show, and places are numbered by panel, so
// kv1r is "panel0".
TEST_F(MainScreen, HiddenGamesGetNoPanel)
{
    upgrades::update::Catalog catalog = upgrades::update::this_run_catalog();
    catalog.games[3].state = 2;                      // removed
    catalog.games[5].state = 0;                      // coming soon, shown only once released
    catalog.games[5].panel_before_release = false;
    catalog.games[6].state = 0;                      // coming soon, with a panel before
    upgrades::update::publish_run_games(catalog);
    build();
    std::vector<std::string> titles;
    for (const sdlfe::UiPanel& panel : launcher.view.panels) {
        titles.push_back(panel.title);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Korvath 3", "Quillmoor", "Korvath 1 Rewoven", "Osric",
                                                "Vedra and the Very Long Name"}));

    // A removed game that is installed keeps its panel; a released one
    // shows the coming game.
    launcher.games[3].program = "/g/kv1r";
    launcher.games[5].check = screentest::checked(3, "v0.1.0");
    build();
    EXPECT_EQ(launcher.view.panels.size(), 7u);

    // Offline, only installed games show.
    launcher.checks.offline = true;
    build();
    ASSERT_EQ(launcher.view.panels.size(), 1u);
    EXPECT_EQ(launcher.view.panels[0].title, "Korvath 1");
    EXPECT_EQ(launcher.view.panels[0].buttons, "panel0");
}

// Card lines that fit together share a line, and the description fills what is left of the panel's
// lines. Game 4's "Ready" and "/d" join, with the note and then "One line." below. Game 5's
// 81-character description wraps at its space into two 40-character lines.
TEST_F(MainScreen, ShortCardLinesShareALineAndTheDescriptionFillsWhatIsLeft)
{
    upgrades::update::Catalog catalog = upgrades::update::this_run_catalog();
    catalog.games[4].description = "One line.";
    catalog.games[5].description = std::string(40, 'd') + " " + std::string(40, 'e');  // two lines
    catalog.games[6].description = "One line.";
    upgrades::update::publish_run_games(catalog);
    // 4: two short lines and a third; 5: one line; 6: a second line too long to join.
    launcher.games[4].program = "/g/osr";
    launcher.games[4].status = screentest::status_of(1, "/d", fits_with_the_first);
    launcher.checks.set_status_answered(4, true);
    launcher.games[5].program = "/g/osrm";
    launcher.games[5].status = screentest::status_of(2, "", "x");
    launcher.checks.set_status_answered(5, true);
    launcher.games[6].program = "/g/vdr";
    launcher.games[6].status = screentest::status_of(2, "", too_long_to_join);
    launcher.checks.set_status_answered(6, true);
    build();
    ASSERT_EQ(launcher.view.panels.size(), 7u);

    EXPECT_EQ(launcher.view.panels[4].lines, (std::vector<UiLine>{{"Ready \u00b7 /d", "amber", 0},
                                                             {fits_with_the_first, "dim", 0},
                                                             {"One line.", "soft", 0}}));
    // Joined, three card lines still leave room for one description line.
    launcher.games[4].status.note = "a third line";
    launcher.games[4].status.files_where = fits_with_the_first;
    build();
    EXPECT_EQ(launcher.view.panels[4].lines, (std::vector<UiLine>{{"Ready \u00b7 " + fits_with_the_first, "amber", 0},
                                                             {"a third line", "dim", 0}, {"One line.", "soft", 0}}));

    // "x" is short enough to join the first line, which frees two lines for the wrapped
    // description.
    EXPECT_EQ(launcher.view.panels[5].lines,
              (std::vector<UiLine>{{"Game files not ready \u00b7 x", "amber", 0},
                                   {std::string(40, 'd'), "soft", 0},
                                   {std::string(40, 'e'), "soft", 0}}));
    EXPECT_EQ(launcher.view.panels[6].lines, (std::vector<UiLine>{{"Game files not ready", "amber", 0},
                                                             {too_long_to_join, "dim", 0},
                                                             {"One line.", "soft", 0}}));

    // A dim card's first line is soft.
    launcher.games[0].check = screentest::checked(2, "");
    build();
    EXPECT_FALSE(launcher.view.panels[0].on);
    EXPECT_EQ(launcher.view.panels[0].lines[0], (UiLine{"Coming soon", "soft", 0}));
}

// Four card lines (Ready, folder, note, update) are cut to three. "Ready" cannot join the
// 60-character folder, since 8 plus 60 is 68 and over 65. No line is left for the description, so
// it is dropped.
TEST_F(MainScreen, AtMostThreeCardLinesAndNoDescriptionThatWouldOverflow)
{
    upgrades::update::Catalog catalog = upgrades::update::this_run_catalog();
    catalog.games[4].description = "One line.";
    upgrades::update::publish_run_games(catalog);
    launcher.games[4].program = "/g/osr";
    launcher.games[4].status =
        screentest::status_of(1, too_long_to_join, too_long_to_join);
    launcher.checks.set_status_answered(4, true);
    launcher.games[4].check = screentest::checked(3, "osr-v2.0.0");
    build();
    // Ready, the folder, the note and the update line: the fourth is left out.
    EXPECT_EQ(launcher.view.panels[4].lines, (std::vector<UiLine>{{"Ready", "amber", 0},
                                                             {too_long_to_join, "dim", 0},
                                                             {too_long_to_join, "dim", 0}}));
}

// An update splits PLAY ("amber split") and adds UPDATE TO 1.2.0 (124) with the tag's prefix cut.
// Card texts are logged only when they change: the second build logs no card line. A started
// update on a running game disables UPDATE and turns PLAY into a disabled RUNNING, which is
// logged.
TEST_F(MainScreen, AnUpdatableGameSplitsItsButtonAndCardTextsAreLoggedOnChange)
{
    launcher.games[4].program = "/g/osr";
    launcher.games[4].check = screentest::checked(3, "osr-v1.2.0");
    build();
    EXPECT_EQ(button(154)->style, "amber split");
    const Launcher::Button* update = button(124);
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->label, "UPDATE TO 1.2.0");
    EXPECT_EQ(update->style, "seg");
    EXPECT_EQ(update->name, "OSRIC UPDATE");
    EXPECT_TRUE(update->enabled);
    EXPECT_NE(logged.find("kv3: launcher: card OSRIC: PLAY\n"), std::string::npos);

    build();
    EXPECT_EQ(logged.find("kv3: launcher: card "), std::string::npos);

    // Once started, the update waits; the running game's button says so.
    launcher.games[4].update_started = true;
    mark_running(4);
    build();
    EXPECT_FALSE(button(124)->enabled);
    EXPECT_EQ(button(154)->label, "RUNNING");
    EXPECT_FALSE(button(154)->enabled);
    EXPECT_NE(logged.find("kv3: launcher: card OSRIC: RUNNING\n"), std::string::npos);
}

// kv1's needs button lands in its own panel and carries the missing list as its note, which the
// card log line appends in brackets.
TEST_F(MainScreen, TheNeededGamesButtonCarriesItsNote)
{
    launcher.games[2].program = "/g/kv1";
    launcher.installs.kv1_program_known = true;
    build();
    const Launcher::Button* get = button(210);
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get->place, "panel2");
    EXPECT_EQ(get->label, "GET Korvath 3");
    EXPECT_EQ(get->note, "Missing: Korvath 3, Quillmoor");
    EXPECT_NE(logged.find("kv3: launcher: card KORVATH 1 REWOVEN: GET Korvath 3 (Missing: Korvath 3, Quillmoor)\n"),
              std::string::npos);
}

// A game-files job whose part names "osr" marks panel 4 as the job card. Its first line shows the
// fetch, and CANCEL (31) replaces PLAY. The gear and the update row wait. A part naming no shown
// game marks no panel (-1) and PLAY returns.
TEST_F(MainScreen, AGameFilesFetchFromItsCardShowsOnItsCard)
{
    launcher.games[4].program = "/g/osr";
    // The work object must exist before work() is dereferenced to set kind and part.
    launcher.jobs.testing_work() = sdlfe::new_work();
    launcher.jobs.work()->kind = Launcher::job_original_files;
    launcher.jobs.work()->part = "original:osr";
    launcher.jobs.set_job_card(true);
    build();
    EXPECT_EQ(launcher.jobs.job_card_panel(), 4);
    EXPECT_EQ(launcher.view.panels[4].lines[0], (UiLine{"Getting its game files...", "amber", 0}));
    const Launcher::Button* cancel = button(31);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->place, "panel4");
    EXPECT_TRUE(cancel->enabled);
    EXPECT_EQ(cancel->style, "amber");
    EXPECT_EQ(cancel->name, "OSRIC CANCEL");
    EXPECT_EQ(button(154), nullptr);
    // Its gear and the update row wait for the job.
    EXPECT_FALSE(button(174)->enabled);
    EXPECT_FALSE(button(49)->enabled);

    // A fetch for a game without a panel marks no card.
    launcher.jobs.work()->part = "original:nothing";
    build();
    EXPECT_EQ(launcher.jobs.job_card_panel(), -1);
    EXPECT_NE(button(154), nullptr);
}

// With the update-all box open, its buttons 250, 251, 79 and 82 follow the screen's, which are all
// off. Focus goes to 79 while a row is ticked, to the first tick row when none is, and to a
// focus_id request once, which is then reset to -1. When every row's game is running, focus goes
// to 82.
TEST_F(MainScreen, TheUpdateAllBoxDisablesTheScreenAndTakesTheFocus)
{
    launcher.view.update_all.rows = {{2, "Korvath 1 Rewoven", "1.0.0", "1.1.0", true, false, 0, ""},
                                {-1, "Hexfall launcher", "", "2.5.0", true, false, 0, ""}};
    launcher.view.update_all.state = 1;
    build();
    // The cards' buttons, the update row and QUIT come first, all off.
    const std::vector<int> list = ids();
    ASSERT_GE(list.size(), 6u);
    EXPECT_EQ(std::vector<int>(list.end() - 6, list.end()), (std::vector<int>{49, 3, 250, 251, 79, 82}));
    // i + 4 < size covers every button except the box's last four, so 49 and 3 are checked off
    // too.
    for (std::size_t i = 0; i + 4 < list.size(); ++i) {
        EXPECT_FALSE(launcher.view.buttons[i].enabled) << launcher.view.buttons[i].label;
    }
    const Launcher::Button* tick = button(250);
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->place, "ticks");
    EXPECT_EQ(tick->sub, "1.0.0 \u2192 1.1.0");
    EXPECT_EQ(tick->style, "tick ticked");
    EXPECT_EQ(tick->name, "[x] Korvath 1 Rewoven");
    EXPECT_EQ(button(251)->sub, "2.5.0");
    EXPECT_EQ(button(251)->state, "last: it restarts");
    // The launcher row is marked as going last because applying it restarts the launcher.
    EXPECT_EQ(launcher.view.buttons[static_cast<std::size_t>(launcher.view.focus)].id, 79);

    // Nothing ticked: UPDATE ALL is off and the first tick row has the focus.
    for (Launcher::UpdateAllRow& row : launcher.view.update_all.rows) {
        row.ticked = false;
    }
    build();
    EXPECT_FALSE(button(79)->enabled);
    EXPECT_EQ(button(250)->style, "tick");
    EXPECT_EQ(launcher.view.buttons[static_cast<std::size_t>(launcher.view.focus)].id, 250);

    // A ticked row keeps the focus that activate asked for, once.
    launcher.view.focus_id = 251;
    build();
    EXPECT_EQ(launcher.view.buttons[static_cast<std::size_t>(launcher.view.focus)].id, 251);
    EXPECT_EQ(launcher.view.focus_id, -1);

    // Every row's game running: only CANCEL is left.
    launcher.view.update_all.rows = {{4, "Osric", "1.0", "1.1", true, true, 0, ""}};
    mark_running(4);
    build();
    EXPECT_FALSE(button(250)->enabled);
    EXPECT_EQ(button(250)->state, "running: close it to update");
    EXPECT_FALSE(button(79)->enabled);
    EXPECT_EQ(launcher.view.buttons[static_cast<std::size_t>(launcher.view.focus)].id, 82);
}

// Box state 2 leaves 82 last and focused. State 3 ends with 78 (amber) then 83 (flat), with focus
// on 78. Once the row's own state is 3, 78 is gone and 83 becomes amber and focused.
TEST_F(MainScreen, TheUpdateAllBoxWhileRunningAndWhenEnded)
{
    launcher.view.update_all.rows = {{-1, "Hexfall launcher", "", "2.5.0", true, false, 1, ""}};
    launcher.view.update_all.state = 2;
    build();
    EXPECT_EQ(launcher.view.buttons.back().id, 82);
    EXPECT_EQ(launcher.view.focus, static_cast<int>(launcher.view.buttons.size()) - 1);

    launcher.view.update_all.state = 3;
    build();
    const std::size_t count = launcher.view.buttons.size();
    EXPECT_EQ(launcher.view.buttons[count - 2].id, 78);
    EXPECT_EQ(launcher.view.buttons[count - 2].style, "amber");
    EXPECT_EQ(launcher.view.buttons[count - 1].id, 83);
    EXPECT_EQ(launcher.view.buttons[count - 1].style, "flat");
    EXPECT_EQ(launcher.view.focus, static_cast<int>(count) - 2);

    launcher.view.update_all.rows[0].state = 3;
    build();
    EXPECT_EQ(launcher.view.buttons.back().id, 83);
    EXPECT_EQ(launcher.view.buttons.back().style, "amber");
    EXPECT_EQ(launcher.view.focus, static_cast<int>(launcher.view.buttons.size()) - 1);
    EXPECT_EQ(button(78), nullptr);
}

// The row counts two updates, the launcher's own verdict and game 4's release, and pulses. While
// updates are being asked it shows CHECKING... and is off. A running job also turns it off, while
// QUIT stays on.
TEST_F(MainScreen, UpdateRowCountsTheUpdatesAndWaitsForAJob)
{
    launcher.games[4].program = "/g/osr";
    launcher.games[4].install_kind = Launcher::install_record;
    launcher.games[4].check = screentest::checked(3, "osr-v1.2.0");
    // A default Verdict placed through the seam counts as the launcher's own pending update.
    BackgroundChecks::TestSeam::launcher_update(launcher.checks) = std::make_shared<upgrades::update::Verdict>();
    build();
    EXPECT_EQ(button(49)->label, "UPDATE ALL (2)");
    EXPECT_EQ(button(49)->style, "amber updates pulse");
    EXPECT_TRUE(button(49)->enabled);
    launcher.checks.set_updates_asked(true);
    build();
    EXPECT_EQ(button(49)->label, "CHECKING...");
    EXPECT_FALSE(button(49)->enabled);
    launcher.checks.set_updates_asked(false);
    launcher.jobs.testing_work() = sdlfe::new_work();
    build();
    EXPECT_FALSE(button(49)->enabled);
    EXPECT_TRUE(button(3)->enabled);
}

} // namespace
