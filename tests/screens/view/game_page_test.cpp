/*
 * Tests for a game's detail page. Each test sets one game's install fields, and build points the
 * view at that game's page and rebuilds the screen. The test compares button_texts, one string per
 * button, and panels, which flattens each panel to "TITLE: first | second (place)" while checking
 * that it has two lines and is on. make writes a real one-byte file under a temporary folder, so
 * the page's checks on linked programs and app bundles find actual paths. GameFilesLinesOfEachGame
 * skips the fixture and builds a fresh Launcher per case.
 */
#include "tests/screens/screen_buttons.h"
#include "tests/screens/screen_fixture.h"

#include "tests/support/env_var.h"
#include "tests/support/temp_folder.h"
#include "tests/support/game_rows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sdlfe::Launcher;
using screentest::button_texts;
using Texts = std::vector<std::string>;

// Separator placed between two states joined on one panel line.
const std::string dot = " \u00b7 ";
// Tail of the button list when a game has no link buttons: BACK, then the two tabs with SETTINGS
// current.
const Texts foot_and_tabs = {"12 foot BACK", "200 tabs SETTINGS (flat tab current)", "201 tabs WHAT'S NEW (flat tab)"};
// Same tail, preceded by the two link buttons a game with a program gets.
const Texts links_and_foot = {"180 links LINK ANOTHER COPY (flat)", "130 links INSTALL FROM A DOWNLOADED FILE (flat)",
                              "12 foot BACK", "200 tabs SETTINGS (flat tab current)", "201 tabs WHAT'S NEW (flat tab)"};

// Kv1r, game 3: its own program and no status answer yet, so its GAME
// FILES panel says "PLAY finds them".
using namespace kv3test::game_rows;

class GamePage : public screentest::ScreenTest {
protected:
    // Tests that need kv1r without a program clear this path first, as
    // NotInstalledOffersTheReleaseTheCheckFound does.
    GamePage() { launcher.games[kv1r].program = "/games/kv1r/kv1r"; }

    Texts build(int game)
    {
        // Screen kind and page game must be set before build_screen, which reads them to pick the
        // page.
        launcher.view.screen = Launcher::ScreenKind::game_page;
        launcher.view.page.game = game;
        launcher.builder.build_screen();
        return button_texts(launcher);
    }

    // "TITLE: first | second (place)" per panel.
    Texts panels() const
    {
        Texts texts;
        for (const sdlfe::UiPanel& panel : launcher.view.game_panels) {
            // These checks run inside the helper, so a failure reports here; the streamed panel
            // list in the caller's EXPECT shows which panel broke.
            EXPECT_EQ(panel.lines.size(), 2u);
            EXPECT_TRUE(panel.on);
            texts.push_back(panel.title + ": " + panel.lines[0].text + " | " + panel.lines[1].text + " (" +
                            panel.buttons + ")");
        }
        return texts;
    }

    std::string make(const std::string& relative) const
    {
        const fs::path file = temp.path() / relative;
        fs::create_directories(file.parent_path());
        // The temporary ofstream closes at the end of this statement, so the file exists with its
        // byte before the path is returned.
        std::ofstream(file) << "x";
        return file.string();
    }

    kv3test::TempFolder temp;
    // APPIMAGE is held unset for each test, so the page does not depend on that variable's value
    // in the test process.
    kv3test::EnvVar appimage{"APPIMAGE", std::nullopt};
};

// Takes first by value and appends then, so callers can pass braced lists for both.
Texts joined(Texts first, const Texts& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// kv1r is installed by the launcher and has a linked copy in a plain folder. The record tag
// "v1.2.0" shows as "Version 1.2.0", and the folder shown is picked_folder plus the game's name.
// The linked copy tells the player to delete its folder, nothing is marked for removal (kind 0),
// and nothing has focus.
TEST_F(GamePage, OwnCopyWithALinkedOneBesideIt)
{
    launcher.games[kv1r].install_kind = Launcher::install_record;
    launcher.games[kv1r].record_found = true;
    launcher.games[kv1r].record.tag = "v1.2.0";
    launcher.games[kv1r].picked_folder = "/games";
    launcher.games[kv1r].linked_program = make("plain/kv1r");
    launcher.games[kv1r].linked_version = "v1.1";
    EXPECT_EQ(build(kv1r), joined({"182 r1 UNINSTALL (flat)", "181 r2 UNLINK (flat)"}, links_and_foot));
    EXPECT_EQ(panels(), (Texts{"GAME FILES: Not found yet | PLAY finds them (r0)",
                               "INSTALLED GAME: Version 1.2.0, installed by the launcher | /games/kv1r (r1)",
                               "OTHER COPY: Version 1.1, linked, not in use" + dot +
                                   "It is in a folder of its own: delete that yourself | " +
                                   make("plain/kv1r") + " (r2)"}));
    EXPECT_EQ(launcher.games[kv1r].removal.kind, 0);
    EXPECT_EQ(launcher.view.focus, -1);

    // An unknown version is left out and the state starts the line.
    launcher.games[kv1r].record.tag = "unknown";
    launcher.games[kv1r].linked_version = "unknown";
    build(kv1r);
    EXPECT_EQ(launcher.view.game_panels[1].lines[0].text, "Installed by the launcher");
    EXPECT_EQ(launcher.view.game_panels[2].lines[0].text,
              "Linked, not in use" + dot + "It is in a folder of its own: delete that yourself");
}

// A linked program inside a ".app" shows the bundle path, not the binary. It adds an UNINSTALL
// LINKED button (185) and marks the bundle for removal (kind 2). A second program in the same
// bundle removes that button and names the other game. Clearing record_found drops the launcher's
// own copy and its r2 panel.
TEST_F(GamePage, LinkedCopyInAnAppBundleShowsTheBundle)
{
    const std::string bundle = temp.path().string() + "/Korvath 1.app";
    launcher.games[kv1r].install_kind = Launcher::install_linked;
    launcher.games[kv1r].linked_program = make("Korvath 1.app/Contents/MacOS/kv1r");
    launcher.games[kv1r].linked_version = "unknown";
    launcher.games[kv1r].record_found = true;
    launcher.games[kv1r].picked_folder = "/games";
    EXPECT_EQ(build(kv1r), joined({"181 r1 UNLINK (flat)", "185 r1 UNINSTALL (flat) =UNINSTALL LINKED",
                                   "182 r2 UNINSTALL (flat)"},
                                  links_and_foot));
    EXPECT_EQ(panels(), (Texts{"GAME FILES: Not found yet | PLAY finds them (r0)",
                               "INSTALLED GAME: Linked | " + bundle + " (r1)",
                               "OTHER COPY: Installed by the launcher | /games/kv1r (r2)"}));
    EXPECT_EQ(launcher.games[kv1r].removal.kind, 2);
    EXPECT_EQ(launcher.games[kv1r].removal.target, bundle);

    // The bundle holds another game too: the player removes it, so no UNINSTALL.
    make("Korvath 1.app/Contents/MacOS/osr");
    launcher.games[kv1r].record_found = false;
    launcher.games[kv1r].linked_version = "v0.9";
    EXPECT_EQ(build(kv1r), joined({"181 r1 UNLINK (flat)"}, links_and_foot));
    EXPECT_EQ(launcher.view.game_panels[1].lines[0].text,
              "Version 0.9, linked" + dot + "It is in one package with Osric");
}

// A program beside the launcher gets no link or uninstall buttons. Its panel shows the launcher's
// own version, 2.4.1, the same number the footer logs in the card tests.
TEST_F(GamePage, ProgramBesideTheLauncherHasNoLinksAndNoUninstall)
{
    launcher.games[kv1r].install_kind = Launcher::install_beside;
    launcher.games[kv1r].program_given = true;
    EXPECT_EQ(build(kv1r), foot_and_tabs);
    EXPECT_EQ(panels(), (Texts{"GAME FILES: Not found yet | PLAY finds them (r0)",
                               "INSTALLED GAME: Version 2.4.1, part of this package | /games/kv1r/kv1r (r1)"}));
}

// With no program, only check state 3 with a tag adds DOWNLOAD (113) and a "Version 1.3.1 is
// available" line. States 0, 1, 2 and 4 leave no DOWNLOAD and an empty second line, hence the two
// spaces before "(r0)".
TEST_F(GamePage, NotInstalledOffersTheReleaseTheCheckFound)
{
    launcher.games[kv1r].program.clear();
    launcher.games[kv1r].check = screentest::checked(3, "v1.3.1");
    EXPECT_EQ(build(kv1r), joined({"113 r0 DOWNLOAD (amber)", "180 links LINK A COPY ALREADY INSTALLED (flat)",
                                   "130 links INSTALL FROM A DOWNLOADED FILE (flat)"},
                                  foot_and_tabs));
    EXPECT_EQ(panels(), (Texts{"INSTALLED GAME: Not installed | Version 1.3.1 is available (r0)"}));

    for (const int state : {0, 1, 2, 4}) {
        launcher.games[kv1r].check.state = state;
        EXPECT_EQ(build(kv1r), joined({"180 links LINK A COPY ALREADY INSTALLED (flat)",
                                       "130 links INSTALL FROM A DOWNLOADED FILE (flat)"},
                                      foot_and_tabs))
            << state;
        EXPECT_EQ(panels(), (Texts{"INSTALLED GAME: Not installed |  (r0)"})) << state;
    }
}

// The uninstall question shows plate buttons instead of panels. Game 0 gets the second "REMOVE
// GAME FILES" button only when it owns main-game files in the temp folder. kv1r's single button
// carries the "game files stay" note whatever unlinked holds, and game 1 gets a plain one.
TEST_F(GamePage, UninstallQuestion)
{
    struct Case {
        int game;
        std::string unlinked;
        Texts buttons;
    };
    const std::string keep = "12 foot KEEP IT =KEEP IT";
    const Case cases[] = {
        {0, "", {"241 plates UNINSTALL", keep}},
        {0, "/old/Korvath 3",
         {"241 plates UNINSTALL [Your game files stay]",
          "242 plates UNINSTALL AND REMOVE GAME FILES [Your pilots, saves, settings and mods still stay]", keep}},
        {1, "", {"241 plates UNINSTALL", keep}},
        {kv1r, "/never/used", {"241 plates UNINSTALL [Your game files stay]", keep}},
    };
    launcher.view.page.uninstall = true;
    for (const Case& c : cases) {
        // Only the game 0 row with a non-empty unlinked passes the temp folder; every other row
        // passes an empty path. The unlinked text itself is never handed to the launcher.
        screentest::own_main_game_files(launcher, c.game == 0 && !c.unlinked.empty() ? temp.path() : fs::path());
        EXPECT_EQ(build(c.game), c.buttons) << c.game;
        EXPECT_TRUE(launcher.view.game_panels.empty());
    }
}

// The what's-new tab keeps only BACK and the tabs, with WHAT'S NEW marked current, and builds no
// panels.
TEST_F(GamePage, WhatsNewTabHasBackAndTheTabsOnly)
{
    launcher.view.page.whats_new = true;
    launcher.games[kv1r].install_kind = Launcher::install_record;
    EXPECT_EQ(build(kv1r), (Texts{"12 foot BACK", "200 tabs SETTINGS (flat tab)",
                                  "201 tabs WHAT'S NEW (flat tab current)"}));
    EXPECT_TRUE(launcher.view.game_panels.empty());
}

// A running job keeps every page button but turns all off except BACK and the tabs. CHANGE appears
// because kv1r's answered status has setup 1, and the linked AppImage adds UNLINK and UNINSTALL
// LINKED.
TEST_F(GamePage, WhileAJobRunsOnlyBackAndTheTabsCanBePressed)
{
    launcher.games[kv1r].install_kind = Launcher::install_record;
    launcher.games[kv1r].record_found = true;
    launcher.games[kv1r].linked_program = make("Kv1r.AppImage");
    launcher.checks.set_status_answered(kv1r, true);
    launcher.games[kv1r].status.setup = 1;
    launcher.jobs.testing_work() = sdlfe::new_work();
    EXPECT_EQ(build(kv1r), (Texts{"183 r0 CHANGE (flat) off =GAME FILES", "182 r1 UNINSTALL (flat) off",
                                  "181 r2 UNLINK (flat) off", "185 r2 UNINSTALL (flat) off =UNINSTALL LINKED",
                                  "180 links LINK ANOTHER COPY (flat) off",
                                  "130 links INSTALL FROM A DOWNLOADED FILE (flat) off", "12 foot BACK",
                                  "200 tabs SETTINGS (flat tab current)", "201 tabs WHAT'S NEW (flat tab)"}));
}

// game_files_lines per game. shown is false for games with nothing to report: game 0 and game 5
// without a program, and kv1 whose program is unknown. Otherwise the lines come from install
// fields for games 0 to 2, and from the status answer for catalog games.
TEST_F(GamePage, GameFilesLinesOfEachGame)
{
    struct Case {
        const char* name;
        int game;
        std::function<void(Launcher&)> set;
        bool shown;
        std::string first;
        std::string second;
    };
    // Shared texts for cases where a program can find or set up the files but has not yet.
    const std::string a = "Not found yet";
    const std::string b = "PLAY finds them, or pick them here";
    const std::vector<Case> cases = {
        {"main game without a program", 0, [](Launcher&) {}, false, "", ""},
        {"main game found, lacking both", 0,
         [](Launcher& l) {
             l.installs.kv3_install = {true, "/cd/K3", "1.2"};
             l.play_options.kv3_no_music = l.play_options.kv3_no_movies = true;
         },
         true, "Korvath 3 1.2" + dot + "no music or movies", "/cd/K3"},
        {"main game found, unknown version", 0,
         [](Launcher& l) {
             l.installs.kv3_install = {true, "/cd/K3", "unknown"};
         },
         true, "Korvath 3", "/cd/K3"},
        {"main game's program unanswered", 0, [](Launcher& l) { l.games[0].program = "/p/kv3"; }, true, a,
         "Its program did not answer: PLAY asks again"},
        {"main game's program sets up", 0,
         [](Launcher& l) {
             l.games[0].program = "/p/kv3";
             l.checks.set_status_answered(0, true);
             l.games[0].status.setup = 1;
         },
         true, a, b},
        {"main game's program too old", 0,
         [](Launcher& l) {
             l.games[0].program = "/p/kv3";
             l.checks.set_status_answered(0, true);
         },
         true, a, "Update it to set up its game files"},
        {"expansion found, no music", 1,
         [](Launcher& l) {
             l.installs.expansion_folder = "/cd/QM";
             l.installs.expansion_version = "1.0";
             l.play_options.expansion_no_music = true;
         },
         true, "Quillmoor 1.0" + dot + "no music", "/cd/QM"},
        {"expansion found, low sounds", 1,
         [](Launcher& l) {
             l.installs.expansion_folder = "/cd/QM";
             l.play_options.expansion_low_sounds = true;
         },
         true, "Quillmoor" + dot + "no sounds", "/cd/QM"},
        {"kv1 unknown", 2, [](Launcher&) {}, false, "", ""},
        {"kv1 with its 1989 game", 2,
         [](Launcher& l) {
             l.installs.kv1_program_known = true;
             l.installs.kv1_game_folder = "/old/KV1";
         },
         true, "Korvath (1989)", "/old/KV1"},
        {"kv1 unanswered", 2, [](Launcher& l) { l.installs.kv1_program_known = true; }, true, a,
         "Korvath 1 Rewoven did not answer: PLAY asks again"},
        {"kv1 too old", 2,
         [](Launcher& l) {
             l.installs.kv1_program_known = true;
             l.checks.set_status_answered(2, true);
         },
         true, a, "Update Korvath 1 Rewoven to set up your Korvath (1989)"},
        {"kv1 sets up", 2,
         [](Launcher& l) {
             l.installs.kv1_program_known = true;
             l.checks.set_status_answered(2, true);
             l.games[2].status.setup = 2;
         },
         true, a, "Your Korvath (1989): PLAY finds it, or pick it here"},
        {"catalog game without a program", 5, [](Launcher&) {}, false, "", ""},
        {"catalog game ready", 5,
         [](Launcher& l) {
             l.games[5].program = "/p/osrm";
             l.checks.set_status_answered(5, true);
             l.games[5].status.files_state = 1;
             l.games[5].status.files_where = "/cd/OSR";
         },
         true, "Your copy of the game", "/cd/OSR"},
        {"catalog game found by the search", 5,
         [](Launcher& l) {
             l.games[5].program = "/p/osrm";
             l.checks.set_status_answered(5, true);
             l.games[5].status.setup = 1;
             l.games[5].status.files_state = 1;
             l.games[5].status.files_data = "Osric 1.1";
             l.games[5].status.note = "found by the search, not set up yet";
         },
         true, a, b},
    };
    for (const Case& c : cases) {
        // A fresh default Launcher per case keeps one case's settings from leaking into the next;
        // the fixture's kv1r program is absent here.
        sdlfe::Launcher fresh{sdlfe::LauncherOptions{}};
        c.set(fresh);
        const sdlfe::FilesLines lines = fresh.builder.game_files_lines(c.game);
        EXPECT_EQ(lines.shown, c.shown) << c.name;
        EXPECT_EQ(lines.first, c.first) << c.name;
        EXPECT_EQ(lines.second, c.second) << c.name;
    }
}

} // namespace
