/*
 * Tests the launcher's non-main screens (find, confirm, work, update, notes, data and copies).
 * Each test sets launcher state directly on the fixture, builds a screen and compares the button
 * texts and the default focus it produces. The build helper rebuilds from whatever state the
 * launcher holds at that moment, so cases inside one test add to each other's settings. Game 4,
 * named Osric in the helpers, gets its download sources by republishing the run's catalog with new
 * original and compact lists.
 */
#include "tests/screens/screen_buttons.h"
#include "tests/screens/games/copies_test_seam.h"
#include "tests/screens/screen_fixture.h"

#include "net/job_meter.h"
#include "tests/support/env_var.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sdlfe::Launcher;
using screentest::button_texts;
using S = Launcher::ScreenKind;
using C = Launcher::ConfirmKind;
using Texts = std::vector<std::string>;

// Separator placed between the parts of a button's bracketed sub-line, as in "[The original game
// files · 9.5 MB]".
const std::string middle_dot = " \u00b7 ";
// A game whose files are ready but whose note is exactly this text gets FIND THE GAME back on its
// find screen.
const std::string not_set_up = "found by the search, not set up yet";
// The full text of the add-from-disc button; tests compare it whole, so any change to its wording
// must be made here too.
const std::string disc = "20 disc ADD FROM MY DISC [A disc in a drive, its image, a download (.zip) or any file of it]";

class OtherScreens : public screentest::ScreenTest {
protected:
    // Builds the screen of that kind; the screen logs to standard output.
    Texts build(S kind)
    {
        // The screen kind is set before build_screen because the builder builds whichever kind the
        // view holds.
        launcher.view.screen = kind;
        launcher.builder.build_screen();
        return button_texts(launcher);
    }

    // Osric (game 4) answered that its files are missing and serves setup.
    void osric_lacks_files(const std::string& version = "1.5")
    {
        launcher.actions.kept.files_game = 4;
        launcher.checks.set_status_answered(4, true);
        launcher.games[4].status.files_state = 0;
        launcher.games[4].status.setup = 1;
        // The version decides which compact source fits: with sources from 1.0 and 2.0, version
        // 1.5 gets the 1.0 one.
        launcher.games[4].status.version = version;
    }

    // Republishes the games with Osric's original-file sources.
    static void give_osric_sources(std::vector<upgrades::update::CatalogGame::Original> original,
                                   std::vector<upgrades::update::CatalogGame::Original> compact)
    {
        // Starts from this run's catalog so that every game other than Osric keeps its published
        // rows.
        upgrades::update::Catalog catalog = upgrades::update::this_run_catalog();
        catalog.games[4].original = std::move(original);
        catalog.games[4].compact = std::move(compact);
        // Republishing is needed because the catalog copy edited above is not seen by the launcher
        // until it is published.
        upgrades::update::publish_run_games(catalog);
    }
};

TEST_F(OtherScreens, FindScreenOfAGameWithReadyFilesOnlyOffersToPickOthers)
{
    launcher.actions.kept.files_game = 4;
    launcher.view.find_sub = "Osric's disc or its folder";
    launcher.games[4].status.files_state = 1;
    // With the files ready there is no FIND THE GAME, so the bracketed sub-line moves onto the
    // first button left, PICK A FILE.
    EXPECT_EQ(build(S::find), (Texts{"34 find PICK A FILE [Osric's disc or its folder]",
                                     "35 pick PICK A FOLDER [Osric's disc or its folder]", "12 foot BACK"}));
    // A focus of -1 means no button is focused by default.
    EXPECT_EQ(launcher.view.focus, -1);

    // This note brings FIND THE GAME back; the sub-line then moves onto it.
    launcher.games[4].status.note = not_set_up;
    EXPECT_EQ(build(S::find), (Texts{"10 find FIND THE GAME [Osric's disc or its folder]", "34 pick PICK A FILE",
                                     "35 pick PICK A FOLDER", "12 foot BACK"}));
}

TEST_F(OtherScreens, MyDataFolderOnlyFromGameFilesAndNotForAGivenWriteFolderOfTheMainGame)
{
    struct Case {
        int selected;
        bool write_dir_given;
        bool from_button;
        bool offered;
    };
    // MY DATA FOLDER needs the files screen to be opened from a button. Game 0 also loses it when
    // a write folder was given, while game 1 keeps it either way.
    const Case cases[] = {
        {0, false, true, true},   {0, true, true, false},  {1, true, true, true},
        {1, false, true, true},   {0, false, false, false}, {1, true, false, false},
    };
    for (const Case& c : cases) {
        launcher.selected_game = c.selected;
        launcher.options.write_dir_given = c.write_dir_given;
        launcher.actions.kept.files_from_button = c.from_button;
        Texts want = {"10 find FIND THE GAME [A disc image, a download (.zip .iso), or Korv3.exe in an installed copy]",
                      "34 pick PICK A FILE", "35 pick PICK A FOLDER"};
        if (c.offered) {
            want.push_back("40 pick MY DATA FOLDER");
        }
        want.push_back("12 foot BACK");
        // The streamed flags name the case that failed.
        EXPECT_EQ(build(S::find), want) << c.selected << c.write_dir_given << c.from_button;
    }
}

TEST_F(OtherScreens, AddFromMyDiscWhenTheSelectedGamesFilesLackSomething)
{
    struct Case {
        int selected;
        bool main_found;
        bool main_music;
        bool main_movies;
        std::string expansion;
        bool expansion_music;
        bool expansion_sounds;
        bool offered;
    };
    // Game 0 is offered the disc only when it is found and lacks music or movies; the expansion
    // flags do not count for it. Game 1 needs an expansion folder and either expansion flag, and
    // the low-sounds flag alone is enough.
    const Case cases[] = {
        {0, true, true, false, "", false, false, true},
        {0, true, false, true, "", false, false, true},
        {0, true, false, false, "/qm", true, true, false},
        {0, false, true, true, "", false, false, false},
        {1, true, true, true, "/qm", false, true, true},
        {1, true, true, true, "/qm", false, false, false},
        {1, false, false, false, "", true, true, false},
    };
    for (const Case& c : cases) {
        launcher.selected_game = c.selected;
        launcher.installs.kv3_install.found = c.main_found;
        launcher.play_options.kv3_no_music = c.main_music;
        launcher.play_options.kv3_no_movies = c.main_movies;
        launcher.installs.expansion_folder = c.expansion;
        launcher.play_options.expansion_no_music = c.expansion_music;
        launcher.play_options.expansion_low_sounds = c.expansion_sounds;
        const Texts texts = build(S::find);
        // A count is used instead of a position, so the check holds wherever the button is placed,
        // and it also catches a button that shows up twice.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), disc), c.offered ? 1 : 0) << testing::PrintToString(texts);
        EXPECT_EQ(texts.back(), "12 foot BACK");
    }
    // Another game's find screen never offers it.
    launcher.selected_game = 0;
    launcher.installs.kv3_install.found = true;
    launcher.play_options.kv3_no_music = true;
    // With files_game set to 4, the screen is about Osric, so game 0's missing music no longer
    // brings the disc button.
    launcher.actions.kept.files_game = 4;
    EXPECT_EQ(build(S::find), (Texts{"10 find FIND THE GAME", "34 pick PICK A FILE", "35 pick PICK A FOLDER",
                                     "12 foot BACK"}));
}

TEST_F(OtherScreens, AFailedDownloadOfTheGameFilesIsRetriedWithItsProblemInTheStatusLine)
{
    // One original source of 9,500,000 bytes, which shows up as "9.5 MB" in the sub-line.
    give_osric_sources({{"https://example.invalid/osr.zip", "", "osr.zip", "", 9500000, ""}}, {});
    osric_lacks_files();
    launcher.games[4].originals_problem = "The download stopped: the server went away.";
    launcher.view.status_good = true;
    const std::string sub = "[The original game files" + middle_dot + "9.5 MB]";
    Texts texts = build(S::find);
    ASSERT_FALSE(texts.empty());
    // A recorded problem turns the download button into a retry.
    EXPECT_EQ(texts[0], "240 find RETRY THE DOWNLOAD " + sub);
    // The problem is also written to an empty status line and marked as bad news.
    EXPECT_EQ(launcher.view.status, "The download stopped: the server went away.");
    EXPECT_FALSE(launcher.view.status_good);

    // Something else already in the status line stays.
    launcher.view.status = "Picked: /tmp/osr.zip";
    build(S::find);
    EXPECT_EQ(launcher.view.status, "Picked: /tmp/osr.zip");

    launcher.games[4].originals_problem.clear();
    launcher.view.status.clear();
    texts = build(S::find);
    // Once the problem is cleared, the plain download comes back, with FIND THE GAME placed
    // second.
    EXPECT_EQ(texts[0], "240 find DOWNLOAD THE GAME FILES " + sub);
    EXPECT_EQ(texts[1], "10 find FIND THE GAME");
    EXPECT_EQ(launcher.view.status, "");
}

TEST_F(OtherScreens, DownloadOffersTheSourceThatFitsTheInstalledVersion)
{
    // The compact sources count only from their least version on.
    give_osric_sources({}, {{"u1", "", "osr-2.zip", "For 2.0", 2000000, "2.0"},
                            {"u2", "", "osr-1.zip", "Compact files", 1500000, "1.0"}});
    // Version 1.5 is below the 2.0 source's least version, so the 1.0 source is offered, with its
    // own label in place of the default wording.
    osric_lacks_files("1.5");
    EXPECT_EQ(build(S::find)[0], "240 find DOWNLOAD THE GAME FILES [Compact files" + middle_dot +
                                     sdlfe::megabytes_text(1500000) + "]");

    // No download without sources for its version, without an answer, or
    // when the files are there.
    osric_lacks_files("0.9");
    // Version 0.9 is below both least versions, so FIND THE GAME leads again.
    EXPECT_EQ(build(S::find)[0], "10 find FIND THE GAME");
    osric_lacks_files("1.5");
    launcher.checks.set_status_answered(4, false);
    EXPECT_EQ(build(S::find)[0], "10 find FIND THE GAME");
    osric_lacks_files("1.5");
    // A files_state other than 0 also removes the offer.
    launcher.games[4].status.files_state = 2;
    EXPECT_EQ(build(S::find)[0], "10 find FIND THE GAME");
}

TEST_F(OtherScreens, ConfirmKindsButtonsAndDefaultFocus)
{
    struct Case {
        C kind;
        std::vector<int> needs;
        bool from_press;
        Texts buttons;
        int focus;
    };
    const Texts found = {"33 found Korvath 3 1.2 [An installed copy]", "37 go CHANGE FOLDER", "30 go INSTALL (amber)",
                         "12 go BACK"};
    // The default focus lands on the amber button when there is one (2 for found, 1 for place),
    // and -1 otherwise. An unknown kind such as 5 only offers BACK. For needs, the wording depends
    // on the count and on from_press, and an empty list reached by a press leaves only BACK.
    const std::vector<Case> cases = {
        {C::none, {}, false, {"12 go BACK"}, -1},
        {static_cast<C>(5), {}, false, {"12 go BACK"}, -1},
        {C::found, {}, false, found, 2},
        {C::move_data, {}, false, {"43 go MOVE", "12 go BACK"}, -1},
        {C::old_copy, {}, false, {"44 go REMOVE THE OLD COPY", "45 go KEEP IT"}, -1},
        {C::vulkan, {}, false, {"90 go TRY AGAIN", "12 go BACK"}, -1},
        {C::from_someone, {}, false, {"131 go ADD ANYWAY", "12 go BACK"}, -1},
        {C::place, {}, false, {"37 go CHANGE FOLDER", "38 go DOWNLOAD (amber)", "12 go BACK"}, 1},
        {C::no_music, {}, false,
         {"36 plates PLAY WITHOUT MUSIC (amber)", "33 pick PICK A FILE [An image, a .zip, or any file of it]",
          "35 pick PICK A FOLDER [The disc's, or its image's]", "12 foot BACK"},
         0},
        {C::needs, {0, 1}, false, {"39 go INSTALL ALL (amber)", "12 go CANCEL"}, 0},
        {C::needs, {1}, true, {"39 go INSTALL (amber)", "12 go CANCEL"}, 0},
        {C::needs, {}, false, {"39 go INSTALL ANYWAY (amber)", "12 go CANCEL"}, 0},
        {C::needs, {}, true, {"12 go BACK"}, -1},
    };
    // These two fields fill the found button's name and its sub-line.
    launcher.view.found_name = "Korvath 3 1.2";
    launcher.view.pick_other_text = "An installed copy";
    for (const Case& c : cases) {
        launcher.view.confirm_kind = c.kind;
        launcher.actions.kept.needs = c.needs;
        launcher.actions.kept.needs_from_press = c.from_press;
        // The focus is set to 5 first, so the check proves the builder overwrites it in every
        // case.
        launcher.view.focus = 5;
        EXPECT_EQ(build(S::confirm), c.buttons) << static_cast<int>(c.kind);
        EXPECT_EQ(launcher.view.focus, c.focus) << static_cast<int>(c.kind);
    }
}

TEST_F(OtherScreens, WorkUpdateAndNotesScreens)
{
    EXPECT_EQ(build(S::work), (Texts{"31 foot CANCEL"}));
    EXPECT_EQ(build(S::update), (Texts{"80 foot UPDATE", "81 foot BACK"}));

    launcher.view.notes = {"Korvath 3 is ready.", "Its music is not there."};
    // Stdout is captured because the notes screen logs its layout there.
    testing::internal::CaptureStdout();
    EXPECT_EQ(build(S::notes), (Texts{"32 foot OK"}));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("kv3: launcher: notes: 2 at size "), std::string::npos) << log;
    // When the disc button is not offered, the log gives its place as -1.
    EXPECT_NE(log.find(", ADD FROM MY DISC at -1, OK at "), std::string::npos) << log;

    // The disc button comes with the layout that makes room for it.
    launcher.play_options.kv3_no_music = true;
    EXPECT_EQ(build(S::notes), (Texts{disc, "32 foot OK"}));
    EXPECT_EQ(launcher.view.focus, -1);
}

TEST_F(OtherScreens, MoveBackOnlyWhenTheDataFolderIsNotTheUsualOne)
{
    kv3test::TempFolder temp;
    const fs::path usual = temp.path() / "Korvath 3";
    const fs::path moved = temp.path() / "moved";
    fs::create_directories(usual);
    fs::create_directories(moved);
    fs::create_directories(temp.path() / "Quillmoor");
    fs::create_directory_symlink(usual, temp.path() / "link");
    // The usual folder is taken from this environment variable while the test runs.
    kv3test::EnvVar usual_folder{"KV3_USUAL_FOLDER", usual.string()};

    const std::string move = "41 plates MOVE IT TO ANOTHER FOLDER [Copied, checked, then switched. The old copy goes "
                             "only if you say so]";
    const std::string back = "42 plates MOVE IT BACK TO THE USUAL FOLDER";
    struct Case {
        int selected;
        std::string folder;
        bool back;
    };
    // A symlink to the usual folder counts as usual, and so does an empty setting. A folder that
    // does not exist still offers the move back. For game 1, the Quillmoor folder is the usual
    // one.
    const Case cases[] = {
        {0, usual.string(), false},
        {0, (temp.path() / "link").string(), false},
        {0, moved.string(), true},
        {0, "", false},
        {0, (temp.path() / "missing").string(), true},
        {1, (temp.path() / "Quillmoor").string(), false},
        {1, moved.string(), true},
    };
    for (const Case& c : cases) {
        launcher.selected_game = c.selected;
        (c.selected == 1 ? launcher.options.qm_write_dir : launcher.options.write_dir) = c.folder;
        const Texts want = c.back ? Texts{move, back, "12 foot BACK"} : Texts{move, "12 foot BACK"};
        EXPECT_EQ(build(S::data), want) << c.folder;
    }
}

TEST_F(OtherScreens, CopiesScreenShowsTheFirstFourCopies)
{
    // Six copies are listed but only four are shown. Copy 0 is in use, copy 1 has an unknown
    // version, and copy 2 lacks two parts.
    for (int r = 0; r < 6; ++r) {
        sdlfe::CopyEntry copy;
        copy.path = "/copies/" + std::to_string(r);
        copy.version = r == 1 ? "unknown" : "1.2";
        copy.in_use = r == 0;
        if (r == 2) {
            copy.missing = {"music", "movies"};
        }
        // The test seam gives the test direct access to the copies list.
        sdlfe::Copies::TestSeam::list(launcher.copies).push_back(copy);
    }
    EXPECT_EQ(build(S::copies),
              (Texts{"160 copies /copies/0 [IN USE" + middle_dot + "Korvath 3 1.2" + middle_dot + "nothing missing] off =IN USE",
                     "161 copies /copies/1 [Korvath 3 unknown" + middle_dot + "nothing missing] =COPY 2",
                     "162 copies /copies/2 [Korvath 3 1.2" + middle_dot + "missing: music, movies] =COPY 3",
                     "163 copies /copies/3 [Korvath 3 1.2" + middle_dot + "nothing missing] =COPY 4",
                     "168 pick PICK A FILE [An image, a .zip, or Korv3.exe]",
                     "35 pick PICK A FOLDER [An installed copy's, or the disc's]", "12 foot BACK"}));
    EXPECT_EQ(launcher.view.focus, -1);

    // Selecting game 1 changes the game name in the sub-line, while the copy list stays as it is.
    launcher.selected_game = 1;
    sdlfe::Copies::TestSeam::list(launcher.copies).resize(1);
    EXPECT_EQ(build(S::copies)[0],
              "160 copies /copies/0 [IN USE" + middle_dot + "Quillmoor 1.2" + middle_dot + "nothing missing] off =IN USE");
}

} // namespace
