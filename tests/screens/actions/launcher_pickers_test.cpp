/*
 * Tests the launcher's picker flow. want_picker or want_folder_picker raises a notice. open_picker
 * then either takes a scripted answer or hands a PickerAsk to the global picker opener.
 * take_picker_answer hands each answer back once and closes the picker. The fixture swaps that
 * opener for a lambda that records each ask and turns hands_off off, then restores both
 * afterwards, so tests can read the recorded dialog kind, filter count and start location, or call
 * a recorded callback themselves.
 */
#include "tests/screens/screen_fixture.h"

#include "orvex/sdl/picker.h"
#include "startup/program_paths.h"
#include "tests/support/env_var.h"
#include "tests/support/temp_folder.h"
#include "ui/pickers/picker_filters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

using kv3test::EnvVar;

// The launcher's pickers with the desktop dialog replaced by a recorder.
class LauncherPickers : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        // hands_off() and picker_opener() are globals, so the old hands_off value is kept here for
        // TearDown to put back.
        saved_hands_off = sdlfe::hands_off();
        sdlfe::hands_off() = false;
        orvex::sdl::picker_opener() = [this](const orvex::sdl::PickerAsk& ask) {
            ++dialogs;
            last_ask = ask;
            kind = ask.kind;
            filter_count = ask.filter_count;
            // Reset on every ask, so an ask without a default location shows as nullopt instead of
            // the previous ask's folder.
            location.reset();
            if (ask.default_location != nullptr) {
                location = ask.default_location;
            }
        };
    }
    void TearDown() override
    {
        // Puts the real dialog back so later tests in the same process are not left with a
        // recorder that captures this fixture.
        orvex::sdl::picker_opener() = orvex::sdl::show_dialog;
        sdlfe::hands_off() = saved_hands_off;
    }

    bool saved_hands_off = false;
    orvex::sdl::PickerAsk last_ask;
    int dialogs = 0;
    int kind = -1;
    int filter_count = -1;
    std::optional<std::string> location;
};

TEST_F(LauncherPickers, RequestNoticeOpenAndAnswerMoveTheLauncherFlags)
{
    // A picker answer given by the script: the path follows the "path:" prefix, and open_picker
    // takes it without a dialog.
    launcher.options.script.picker = "path:/downloads/kv3.zip";
    const sdlfe::PickerFilters filters = sdlfe::download_filters();
    launcher.want_picker(130, filters.filters, filters.count);
    EXPECT_TRUE(launcher.view.picker_open);
    EXPECT_TRUE(launcher.view.picker_notice);
    EXPECT_FALSE(launcher.view.picker_folder);
    EXPECT_EQ(launcher.model().picker, "Opening the file picker...");
    EXPECT_FALSE(launcher.take_picker_answer()) << "nothing is taken before the notice frame";

    launcher.open_picker();
    EXPECT_TRUE(launcher.view.picker_open);
    EXPECT_FALSE(launcher.view.picker_notice);
    EXPECT_EQ(dialogs, 0) << "the scripted answer opens no dialog";
    const std::optional<sdlfe::PickerTaken> taken = launcher.take_picker_answer();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->purpose, 130);
    EXPECT_EQ(taken->path, "/downloads/kv3.zip");
    EXPECT_FALSE(taken->cancelled);
    EXPECT_FALSE(launcher.view.picker_open);
    EXPECT_FALSE(launcher.take_picker_answer()) << "an answer is taken once";
}

TEST_F(LauncherPickers, FolderRequestKeepsTheFileFiltersAndOpensAFolderDialog)
{
    const sdlfe::PickerFilters filters = sdlfe::find_filters();
    // The folder request follows a file request, and the folder dialog still receives the find
    // filters' count.
    launcher.want_picker(11, filters.filters, filters.count);
    launcher.want_folder_picker(41);
    EXPECT_TRUE(launcher.view.picker_folder);
    EXPECT_TRUE(launcher.view.picker_notice);
    EXPECT_EQ(launcher.model().picker, "Opening the folder picker...");
    launcher.open_picker();
    ASSERT_EQ(dialogs, 1);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(filter_count, filters.count);
    // The recorder never calls the ask's callback, so the picker stays open with no answer.
    EXPECT_FALSE(launcher.take_picker_answer()) << "the dialog has not answered";
    EXPECT_TRUE(launcher.view.picker_open);
}

// A link-a-copy picker starts in the open game page's game folder; without
// a game page it is the dialog's own choice.
TEST_F(LauncherPickers, LinkPickerStartsInThePageGamesPlace)
{
    kv3test::TempFolder temp;
    const fs::path game_folder = temp.path() / "Hexfall" / "Korvath 3";
    fs::create_directories(game_folder);
    // HOME and XDG_DATA_HOME point into the temp folder, so any folder looked up from them lies
    // inside it.
    EnvVar home("HOME", temp.path().string());
    EnvVar data_home("XDG_DATA_HOME", (temp.path() / "data").string());

    struct Case {
        int page_game;
        std::optional<std::string> start;
    };
    // Page game 0 starts in its folder, with a trailing slash; -1 (no page) and 42 (no such game)
    // leave the location to the dialog.
    const Case cases[] = {
        {0, game_folder.string() + "/"},
        {-1, std::nullopt},
        {42, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page_game);
        launcher.view.page.game = c.page_game;
        launcher.want_picker(180, nullptr, 0);
        launcher.open_picker();
        EXPECT_EQ(kind, 0);
        EXPECT_EQ(location, c.start);
    }
    EXPECT_EQ(dialogs, 3);
}

// A desktop dialog may answer after the launcher is gone; the answer lands
// in memory that still exists and reaches no one.
TEST_F(LauncherPickers, DialogAnsweringAfterTheLauncherIsGone)
{
    {
        sdlfe::Launcher gone{sdlfe::LauncherOptions{}};
        gone.want_folder_picker(37);
        gone.open_picker();
    }
    ASSERT_EQ(dialogs, 1);
    // Copied because the next open_picker overwrites last_ask.
    const orvex::sdl::PickerAsk late = last_ask;
    const char* const files[] = {"/late/folder", nullptr};
    // The callback runs on another thread with the destroyed launcher's userdata, as a late
    // desktop dialog would.
    std::thread answerer([&late, &files] { late.callback(late.userdata, files, 0); });
    answerer.join();

    launcher.want_folder_picker(41);
    launcher.open_picker();
    // The new ask carries its own userdata, so the late answer could not have been addressed to
    // it.
    EXPECT_NE(last_ask.userdata, late.userdata);
    EXPECT_FALSE(launcher.take_picker_answer()) << "the late answer reached the next picker";
}

TEST_F(LauncherPickers, OpeningWithoutARequestOpensNothing)
{
    // A notice with no request behind it: open_picker only clears the flags.
    launcher.view.picker_notice = true;
    launcher.open_picker();
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(launcher.view.picker_notice);
    EXPECT_FALSE(launcher.view.picker_open);
}

} // namespace
