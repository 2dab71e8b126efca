/*
 * Checks the launcher's game queries on the fixture's launcher: which rows the programs given in
 * the options fill, when an item counts as available, which game the find screen is about, and
 * where a game's files are. Answers for games 1 and 4 hinge on statuses marked answered through
 * launcher.checks.
 */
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
    // A Launcher of its own is built because take_given_programs fills rows from the options
    // passed in. Options left unset leave their rows empty, not given and install_none.
    Launcher given(options);
    given.finder.take_given_programs();
    EXPECT_EQ(given.games[0].program, "/p/kv3");
    EXPECT_TRUE(given.games[0].program_given);
    EXPECT_EQ(given.games[0].install_kind, Launcher::install_beside);
    EXPECT_TRUE(given.games[1].program.empty());
    EXPECT_FALSE(given.games[1].program_given);
    EXPECT_EQ(given.games[1].install_kind, Launcher::install_none);
    EXPECT_TRUE(given.installs.kv1_program_known);
    EXPECT_EQ(given.games[5].program, "/p/osrm");
    EXPECT_TRUE(given.games[6].program.empty());
}

TEST_F(GameQueries, ItemAvailableNeedsAProgramOrAProgramThatSetsUp)
{
    EXPECT_FALSE(launcher.queries.item_available(-1));
    EXPECT_FALSE(launcher.queries.item_available(0));
    launcher.games[0].program = "/p/kv3";
    EXPECT_TRUE(launcher.queries.item_available(0));
    launcher.games[4].program = "/p/osr";
    // For game 4 a program alone is not enough: it also needs an answered status with setup set (1
    // here). Game 0 needs only a program, and -1 and 10 fall outside the rows.
    EXPECT_FALSE(launcher.queries.item_available(4));
    launcher.checks.set_status_answered(4, true);
    EXPECT_FALSE(launcher.queries.item_available(4));
    launcher.games[4].status.setup = 1;
    EXPECT_TRUE(launcher.queries.item_available(4));
    EXPECT_FALSE(launcher.queries.item_available(10));
}

TEST_F(GameQueries, FindScreenGameAndGameFilesFolder)
{
    launcher.actions.kept.files_game = 4;
    // The kept files game counts only on the find screen. With it at -1, the selected game counts
    // only when files_from_button is set.
    EXPECT_EQ(launcher.queries.find_screen_game(), -1);
    launcher.view.screen = Launcher::ScreenKind::find;
    EXPECT_EQ(launcher.queries.find_screen_game(), 4);
    launcher.actions.kept.files_game = -1;
    launcher.selected_game = 1;
    EXPECT_EQ(launcher.queries.find_screen_game(), -1);
    launcher.actions.kept.files_from_button = true;
    EXPECT_EQ(launcher.queries.find_screen_game(), 1);

    launcher.installs.kv3_install = {false, "/c/kv3", ""};
    EXPECT_EQ(launcher.queries.game_files_folder(0), "");
    launcher.installs.kv3_install.found = true;
    EXPECT_EQ(launcher.queries.game_files_folder(0), "/c/kv3");
    launcher.installs.expansion_folder = "/c/qm";
    EXPECT_EQ(launcher.queries.game_files_folder(1), "/c/qm");
    // Game 4's folder comes from its status's files_where, but only once the status is answered
    // and while its note is not the search's "not set up yet" note.
    launcher.games[4].status = screentest::status_of(1, "/c/osr");
    EXPECT_EQ(launcher.queries.game_files_folder(4), "");
    launcher.checks.set_status_answered(4, true);
    EXPECT_EQ(launcher.queries.game_files_folder(4), "/c/osr");
    launcher.games[4].status.note = "found by the search, not set up yet";
    EXPECT_EQ(launcher.queries.game_files_folder(4), "");
    EXPECT_EQ(launcher.queries.game_files_folder(-1), "");
}

TEST_F(GameQueries, SelectedSetsUpOnlyWithAnAnswerThatSaysSo)
{
    launcher.selected_game = 1;
    // selected_sets_up needs an answered status with setup set for the selected game. Game 0 has
    // neither, so switching to it gives false.
    EXPECT_FALSE(launcher.queries.selected_sets_up());
    launcher.checks.set_status_answered(1, true);
    launcher.games[1].status.setup = 2;
    EXPECT_TRUE(launcher.queries.selected_sets_up());
    launcher.selected_game = 0;
    EXPECT_FALSE(launcher.queries.selected_sets_up());
}

} // namespace
