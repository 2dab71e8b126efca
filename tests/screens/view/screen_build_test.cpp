/*
 * Tests the launcher's screen builder: each test sets fields of launcher.view,
 * launcher.actions.kept, jobs or running slots by hand, calls a builder or view method, and checks
 * the buttons, focus, flags and log lines that come out. The builder writes its log to stdout, so
 * build() captures that output and hands it back for word-for-word comparison. The fixture's
 * destructor empties every running-game slot, since one test puts a pointer to a local int into a
 * slot.
 */
#include "tests/screens/screen_fixture.h"

#include "screens/jobs/work.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sdlfe::Launcher;
using screentest::ScreenTest;

using S = Launcher::ScreenKind;

class ScreenBuild : public ScreenTest {
protected:
    // Every slot is reset to a default RunningGame before the base fixture's launcher goes away,
    // so no slot still holds the address of a test's local marker once that test has returned.
    ~ScreenBuild() override
    {
        for (sdlfe::RunningGame& slot : launcher.running.testing_slots()) {
            slot = sdlfe::RunningGame{};
        }
    }

    // Returns all that build_screen printed, which carries the "kv3: launcher:" lines. Each
    // CaptureStdout must be matched by one GetCapturedStdout, so nothing may capture in between.
    std::string build()
    {
        testing::internal::CaptureStdout();
        launcher.builder.build_screen();
        return testing::internal::GetCapturedStdout();
    }
};

// The find screen starts with stale state: three old buttons, hover 2, focus 1, pointer mode on,
// dirty off and an UPDATE ALL box in state 1.
TEST_F(ScreenBuild, EveryBuildStartsAfreshAndLogsTheScreenAndItsGame)
{
    launcher.view.screen = S::find;
    launcher.actions.kept.files_game = 4;
    launcher.view.update_all.state = 1;
    launcher.view.buttons.resize(3);
    launcher.view.hover = 2;
    launcher.view.focus = 1;
    launcher.view.pointer_mode = true;
    launcher.view.dirty = false;
    // The build resets all of that: four buttons of the find screen, dirty set, hover and focus at
    // -1, pointer mode off, box state 0. files_game 4 is left alone, and it makes OSRIC the header
    // of the log's second line.
    const std::string log = build();
    // The three old buttons are gone; the find screen's own are there.
    ASSERT_EQ(launcher.view.buttons.size(), 4u);
    EXPECT_EQ(launcher.view.buttons[0].label, "FIND THE GAME");
    EXPECT_TRUE(launcher.view.dirty);
    EXPECT_EQ(launcher.view.hover, -1);
    EXPECT_EQ(launcher.view.focus, -1);
    EXPECT_FALSE(launcher.view.pointer_mode);
    EXPECT_EQ(launcher.view.update_all.state, 0);
    EXPECT_EQ(launcher.actions.kept.files_game, 4);
    EXPECT_EQ(log, "kv3: launcher: screen find: FIND THE GAME, PICK A FILE, PICK A FOLDER, BACK\n"
                   "kv3: launcher: header OSRIC\n");

    // A running UPDATE ALL keeps its box on every screen.
    launcher.view.update_all.state = 2;
    // State 1 was reset to 0 above. State 2 survives the build.
    build();
    EXPECT_EQ(launcher.view.update_all.state, 2);

    // The main screen and the game page forget the find screen's game; the
    // main screen the page to go back to as well.
    launcher.view.return_page = 3;
    launcher.view.screen = S::game_page;
    launcher.view.page.game = 3;
    // The game page for game 3 logs its own buttons and the header KORVATH 1. It clears files_game
    // but keeps return_page 3. The main screen clears both.
    EXPECT_EQ(build(), "kv3: launcher: screen game: LINK A COPY ALREADY INSTALLED, INSTALL FROM A DOWNLOADED FILE, "
                       "BACK, SETTINGS, WHAT'S NEW\nkv3: launcher: header KORVATH 1\n");
    EXPECT_EQ(launcher.actions.kept.files_game, -1);
    EXPECT_EQ(launcher.view.return_page, 3);
    launcher.view.screen = S::main;
    launcher.actions.kept.files_game = 4;
    build();
    EXPECT_EQ(launcher.actions.kept.files_game, -1);
    EXPECT_EQ(launcher.view.return_page, -1);
}

// With removed games published and one launcher row in an asking box, the main screen's log line
// lists that row's button as "[ ] Hexfall launcher" between QUIT and UPDATE ALL. find() is used
// because the log may hold other lines around it.
TEST_F(ScreenBuild, ButtonsAreNamedByTheirNameElseTheirLabel)
{
    screentest::publish_removed_games();
    launcher.view.update_all.rows = {{-1, "Hexfall launcher", "", "2.5.0", false, false, 0, ""}};
    launcher.view.update_all.state = 1;
    EXPECT_NE(build().find("kv3: launcher: screen main: CHECK FOR UPDATES, QUIT, [ ] Hexfall launcher, UPDATE ALL, "
                           "CANCEL\n"),
              std::string::npos);
}

TEST_F(ScreenBuild, AddedButtonsArePlatesUntilTheCallerSaysOtherwise)
{
    // The fifth argument sets enabled. Every field not passed keeps its default, so the style is
    // "plate" and name, note and state are empty.
    Launcher::Button& plate = launcher.view.add_button(40, "pick", "MY DATA FOLDER", "sub", false);
    EXPECT_EQ(plate.id, 40);
    EXPECT_EQ(plate.place, "pick");
    EXPECT_EQ(plate.label, "MY DATA FOLDER");
    EXPECT_EQ(plate.sub, "sub");
    EXPECT_FALSE(plate.enabled);
    EXPECT_EQ(plate.sub_keep, 0);
    EXPECT_EQ(plate.style, "plate");
    EXPECT_EQ(plate.name, "");
    EXPECT_EQ(plate.note, "");
    EXPECT_EQ(plate.state, "");

    // add_go_pair appends three buttons in place "go": CHANGE FOLDER with id 37, the given id in
    // amber, then BACK with id 12. build_focus points at the amber one, index 2 behind the plate
    // at index 0.
    launcher.builder.add_go_pair(43, "MOVE");
    ASSERT_EQ(launcher.view.buttons.size(), 4u);
    EXPECT_EQ(launcher.view.buttons[1].id, 37);
    EXPECT_EQ(launcher.view.buttons[1].label, "CHANGE FOLDER");
    EXPECT_EQ(launcher.view.buttons[2].id, 43);
    EXPECT_EQ(launcher.view.buttons[2].style, "amber");
    EXPECT_EQ(launcher.view.buttons[3].id, 12);
    EXPECT_EQ(launcher.view.buttons[3].label, "BACK");
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(launcher.view.buttons[i].place, "go");
    }
    EXPECT_EQ(launcher.view.build_focus, 2);

    // Each add_tabs call appends SETTINGS then WHAT'S NEW in place "tabs". "current" marks the one
    // that page.whats_new picks: the first while it is false, the second once it is true.
    launcher.builder.add_tabs();
    EXPECT_EQ(launcher.view.buttons[4].style, "flat tab current");
    EXPECT_EQ(launcher.view.buttons[5].style, "flat tab");
    launcher.view.page.whats_new = true;
    launcher.builder.add_tabs();
    EXPECT_EQ(launcher.view.buttons[6].label, "SETTINGS");
    EXPECT_EQ(launcher.view.buttons[6].style, "flat tab");
    EXPECT_EQ(launcher.view.buttons[7].label, "WHAT'S NEW");
    EXPECT_EQ(launcher.view.buttons[7].style, "flat tab current");
    EXPECT_EQ(launcher.view.buttons[7].place, "tabs");
}

TEST_F(ScreenBuild, PagePanelsNumberTheirRowButtons)
{
    launcher.view.page.game = 4;
    // Each add_page_panel adds one row too, and add_row_button places its button on the newest row
    // as "r" plus that row's index. The first panel has none, so the buttons land in r1 and r2.
    // Its third line becomes a "path" line that keeps 3 characters at its start, as the 6 does in
    // RowLinesAreCutToTheirWidthKeepingTheirStart.
    launcher.view.add_page_panel("GAME FILES", "Not found yet", "PLAY finds them");
    launcher.view.add_page_panel("INSTALLED GAME", "Version 1.0", "/g/osr");
    launcher.builder.add_row_button(182, "UNINSTALL", "");
    launcher.view.add_page_panel("OTHER COPY", "Linked", "/o/osr");
    launcher.builder.add_row_button(181, "UNLINK", "UNLINK OTHER");
    ASSERT_EQ(launcher.view.game_panels.size(), 3u);
    EXPECT_EQ(launcher.view.rows.size(), 3u);
    EXPECT_EQ(launcher.view.game_panels[2].buttons, "r2");
    EXPECT_TRUE(launcher.view.game_panels[2].on);
    EXPECT_EQ(launcher.view.game_panels[1].lines,
              (std::vector<sdlfe::UiLine>{{"Version 1.0", "text", 0}, {"/g/osr", "path", 3}}));
    EXPECT_EQ(launcher.view.buttons[0].place, "r1");
    EXPECT_EQ(launcher.view.buttons[0].style, "flat");
    EXPECT_TRUE(launcher.view.buttons[0].enabled);
    EXPECT_EQ(launcher.view.buttons[1].place, "r2");
    EXPECT_EQ(launcher.view.buttons[1].name, "UNLINK OTHER");

    // Any job, or the page's game running, keeps row buttons off.
    launcher.jobs.testing_work() = sdlfe::new_work();
    launcher.builder.add_row_button(183, "CHANGE", "GAME FILES");
    EXPECT_FALSE(launcher.view.buttons.back().enabled);
    sdlfe::delete_work(launcher.jobs.work());
    launcher.jobs.testing_work() = nullptr;
    int marker = 0;
    launcher.running.testing_slot(4).process = reinterpret_cast<SDL_Process*>(&marker);
    launcher.builder.add_row_button(183, "CHANGE", "GAME FILES");
    EXPECT_FALSE(launcher.view.buttons.back().enabled);
    launcher.view.page.game = 3;
    launcher.builder.add_row_button(183, "CHANGE", "GAME FILES");
    EXPECT_TRUE(launcher.view.buttons.back().enabled);
}

} // namespace
