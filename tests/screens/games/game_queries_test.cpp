#include "tests/screens/screen_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sdlfe::Launcher;
using screentest::ScreenTest;

using GameQueries = ScreenTest;

TEST_F(GameQueries, ProgramsGivenAtStartFillTheSixFixedGames)
{
    sdlfe::LauncherOptions options;
    options.kv3_program = "/p/kv3";
    options.kv1_program = "/p/kv1";
    options.osrm_program = "/p/osrm";
    Launcher given(options);
    given.take_given_programs();
    EXPECT_EQ(given.programs[0], "/p/kv3");
    EXPECT_TRUE(given.programs_given[0]);
    EXPECT_EQ(given.install_kinds[0], Launcher::install_beside);
    EXPECT_TRUE(given.programs[1].empty());
    EXPECT_FALSE(given.programs_given[1]);
    EXPECT_EQ(given.install_kinds[1], Launcher::install_none);
    EXPECT_TRUE(given.kv1_program_known);
    EXPECT_EQ(given.programs[5], "/p/osrm");
    EXPECT_TRUE(given.programs[6].empty());
}

TEST_F(GameQueries, ItemAvailableNeedsAProgramOrAProgramThatSetsUp)
{
    EXPECT_FALSE(launcher.item_available(-1));
    EXPECT_FALSE(launcher.item_available(0));
    launcher.programs[0] = "/p/kv3";
    EXPECT_TRUE(launcher.item_available(0));
    launcher.programs[4] = "/p/osr";
    EXPECT_FALSE(launcher.item_available(4));
    launcher.checks.set_status_answered(4, true);
    EXPECT_FALSE(launcher.item_available(4));
    launcher.statuses[4].setup = 1;
    EXPECT_TRUE(launcher.item_available(4));
    EXPECT_FALSE(launcher.item_available(10));
}

TEST_F(GameQueries, FindScreenGameAndGameFilesFolder)
{
    launcher.files_game = 4;
    EXPECT_EQ(launcher.find_screen_game(), -1);
    launcher.screen = Launcher::ScreenKind::find;
    EXPECT_EQ(launcher.find_screen_game(), 4);
    launcher.files_game = -1;
    launcher.selected_game = 1;
    EXPECT_EQ(launcher.find_screen_game(), -1);
    launcher.files_from_button = true;
    EXPECT_EQ(launcher.find_screen_game(), 1);

    launcher.kv3_install = {false, "/c/kv3", ""};
    EXPECT_EQ(launcher.game_files_folder(0), "");
    launcher.kv3_install.found = true;
    EXPECT_EQ(launcher.game_files_folder(0), "/c/kv3");
    launcher.expansion_folder = "/c/qm";
    EXPECT_EQ(launcher.game_files_folder(1), "/c/qm");
    launcher.statuses[4] = screentest::status_of(1, "/c/osr");
    EXPECT_EQ(launcher.game_files_folder(4), "");
    launcher.checks.set_status_answered(4, true);
    EXPECT_EQ(launcher.game_files_folder(4), "/c/osr");
    launcher.statuses[4].note = "found by the search, not set up yet";
    EXPECT_EQ(launcher.game_files_folder(4), "");
    EXPECT_EQ(launcher.game_files_folder(-1), "");
}

TEST_F(GameQueries, SelectedSetsUpOnlyWithAnAnswerThatSaysSo)
{
    launcher.selected_game = 1;
    EXPECT_FALSE(launcher.selected_sets_up());
    launcher.checks.set_status_answered(1, true);
    launcher.statuses[1].setup = 2;
    EXPECT_TRUE(launcher.selected_sets_up());
    launcher.selected_game = 0;
    EXPECT_FALSE(launcher.selected_sets_up());
}

} // namespace
