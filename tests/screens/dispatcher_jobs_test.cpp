/*
 * Tests the Launcher actions that start jobs: a search that finds nothing, a search while files
 * are being chosen, a catalog game's kit install, and the launcher's own update with no update
 * chosen. Games are test programs written by make_test_game into a temporary folder, each driven
 * by a script of answers. test_game_calls returns the arguments of every run, so each test checks
 * the exact command line as well as the status, screen and job left behind.
 */
#include "screens/launcher.h"
#include "tests/screens/screen_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using sdlfe::Launcher;
using Screen = Launcher::ScreenKind;

class DispatcherJobs : public screentest::ScreenTest {
protected:
    // This writes a test game with the given answer script under name in the temporary folder and
    // returns its path.
    std::string game(const std::string& script, const std::string& name)
    {
        const std::string program = (temp.path() / name).string();
        kv3test::make_test_game(program, script);
        return program;
    }

    // This reads the picker's purpose under its answer mutex. It gives 0 when no picker is wanted,
    // so a test can tell no picker apart from any purpose.
    int wanted_purpose()
    {
        std::lock_guard<std::mutex> hold(launcher.picker.answer().mutex);
        return launcher.picker.wanted() ? launcher.picker.answer().purpose : 0;
    }

    kv3test::TempFolder temp;
};

TEST_F(DispatcherJobs, ASearchThatFindsNothingNamesTheGameAndOffersThePicker)
{
    // Game 1 is expected to be named Quillmoor in the status and searched with the expansion write
    // folder. Game 0 gets a generic message and the options' write folder.
    for (const int selected : {0, 1}) {
        SCOPED_TRACE(selected);
        const std::string program =
            game("ask setup search\nsetup {\"done\": true, \"ok\": false, \"summary\": \"Nothing.\"}\n",
                 "game" + std::to_string(selected));
        const auto g = static_cast<std::size_t>(selected);
        launcher.selected_game = selected;
        launcher.programs[g] = program;
        launcher.status_answered[g] = true;
        launcher.statuses[g].setup = 1;
        launcher.options.write_dir = "/data/kv3";
        launcher.expansion_write_folder = "/data/qm";
        launcher.screen = Screen::main;
        launcher.search();
        // The status stays good even though nothing was found: it tells the player what to pick
        // next.
        EXPECT_EQ(launcher.status, std::string(selected == 1 ? "Quillmoor was not" : "Not") +
                                       " found on this computer or in a disc drive. Pick it: a disc image, a "
                                       "download, or Korv3.exe.");
        EXPECT_TRUE(launcher.status_good);
        EXPECT_EQ(launcher.screen, Screen::find);
        EXPECT_EQ(wanted_purpose(), Launcher::id_game_files_picked);
        const std::vector<kv3test::GameCall> calls = kv3test::test_game_calls(program);
        // The program must have run exactly once, with the search flags and the game's own write
        // folder.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_THAT(calls[0].args, ::testing::ElementsAre(program, "--setup", "--search", "--write-dir",
                                                          selected == 1 ? "/data/qm" : "/data/kv3"));
    }
}

TEST_F(DispatcherJobs, ASearchWhileChoosingFilesListsTheCopiesInsteadOfTakingOne)
{
    launcher.selected_game = 0;
    // When the search comes from the files button and an install is found, it opens the copies
    // screen and clears the status instead of searching.
    launcher.files_from_button = true;
    launcher.kv3_install.found = true;
    launcher.kv3_install.folder = "/games/Korvath 3";
    launcher.status = "before";
    launcher.search();
    EXPECT_EQ(launcher.screen, Screen::copies);
    EXPECT_EQ(launcher.status, "");
}

TEST_F(DispatcherJobs, ACatalogGamesInstallRunsItsProgramWithTheFoundPlace)
{
    const std::string program =
        game("ask setup install\nsetup {\"done\": true, \"ok\": false, \"summary\": \"Not now.\"}\n", "osr");
    launcher.files_game = 4;
    launcher.programs[4] = program;
    // The kit's found place becomes the install source passed to the program.
    launcher.kit_found = std::make_shared<orvex::SetupMessage>();
    launcher.kit_found->where = "/media/OSRIC";
    launcher.main_place_folder = (temp.path() / "games").string();
    testing::internal::CaptureStdout();
    launcher.kit_install();
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(launcher.work, nullptr);
    EXPECT_EQ(launcher.work->kind, Launcher::job_kit_install);
    EXPECT_EQ(launcher.work->title, "INSTALLING OSRIC");
    EXPECT_EQ(launcher.screen, Screen::work);
    EXPECT_NE(log.find("kv3: launcher: work: INSTALLING OSRIC\n"), std::string::npos) << log;
    // This polls for up to 2000 × 5 ms = 10 s for the job thread to finish.
    for (int i = 0; i < 2000 && !launcher.work->done.load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    testing::internal::CaptureStdout();
    // Finishing takes the setup's summary as the status. A result with ok false leads back to the
    // find screen.
    launcher.finish_work();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(launcher.status, "Not now.");
    EXPECT_EQ(launcher.screen, Screen::find);
    const std::vector<kv3test::GameCall> calls = kv3test::test_game_calls(program);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_THAT(calls[0].args, ::testing::ElementsAre(program, "--setup", "--install", "/media/OSRIC", "--folder",
                                                      launcher.main_place_folder));
}

TEST_F(DispatcherJobs, TheLaunchersUpdateNeedsAChosenUpdate)
{
    launcher.screen = Screen::update;
    // With no chosen update, update_job starts no work and no meter, and the screen stays on
    // update.
    launcher.chosen_update.reset();
    launcher.update_job();
    EXPECT_EQ(launcher.work, nullptr);
    EXPECT_EQ(launcher.meter, nullptr);
    EXPECT_EQ(launcher.screen, Screen::update);
}

} // namespace
