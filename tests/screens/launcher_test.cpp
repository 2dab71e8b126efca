#include "screen_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sdlfe::Launcher;
using screentest::ScreenTest;

using LauncherQueries = ScreenTest;

TEST_F(LauncherQueries, SelectedButtonIsFocusThenHoverAndOnlyAnEnabledOne)
{
    launcher.buttons.resize(3);
    launcher.buttons[2].enabled = false;
    struct Case {
        int focus;
        int hover;
        int selected;
    };
    const Case cases[] = {
        {-1, -1, -1}, {0, 1, 0}, {-1, 1, 1}, {2, 0, -1}, {-1, 2, -1}, {3, 0, -1}, {-1, 3, -1}, {-5, -1, -1},
    };
    for (const Case& c : cases) {
        launcher.focus = c.focus;
        launcher.hover = c.hover;
        EXPECT_EQ(launcher.selected_button(), c.selected) << "focus " << c.focus << ", hover " << c.hover;
    }
}

TEST_F(LauncherQueries, ScreenGameFollowsTheScreenAndWhatItAsks)
{
    launcher.selected_game = 1;
    launcher.place_game = 4;
    launcher.needs_game = 2;
    launcher.page_game = 5;
    launcher.job_game = 3;
    struct Case {
        Launcher::ScreenKind screen;
        Launcher::ConfirmKind confirm;
        int job_kind;  // -1 for no job
        int files_game;
        int game;
    };
    using S = Launcher::ScreenKind;
    using C = Launcher::ConfirmKind;
    const Case cases[] = {
        {S::main, C::none, -1, 6, -1},
        {S::update, C::none, -1, 6, -1},
        {S::find, C::none, -1, 6, 6},
        {S::find, C::none, -1, -1, 1},
        {S::notes, C::none, -1, -1, 1},
        {S::confirm, C::vulkan, -1, 6, -1},
        {S::confirm, C::from_someone, -1, 6, -1},
        {S::confirm, C::place, -1, 6, 4},
        {S::confirm, C::no_music, -1, 6, 1},
        {S::confirm, C::needs, -1, 6, 2},
        {S::confirm, C::found, -1, 6, 6},
        {S::work, C::none, -1, -1, 1},
        {S::work, C::none, Launcher::job_launcher_update, 6, -1},
        {S::work, C::none, Launcher::job_file_check, 6, -1},
        {S::work, C::none, Launcher::job_install, 6, 3},
        {S::work, C::none, Launcher::job_uninstall, 6, 5},
        {S::work, C::none, 1, 6, 6},
        {S::game_page, C::none, -1, 6, 5},
    };
    for (const Case& c : cases) {
        launcher.screen = c.screen;
        launcher.confirm_kind = c.confirm;
        launcher.files_game = c.files_game;
        sdlfe::delete_work(launcher.work);
        launcher.work = nullptr;
        if (c.job_kind >= 0) {
            launcher.work = sdlfe::new_work();
            launcher.work->kind = c.job_kind;
        }
        EXPECT_EQ(launcher.screen_game(), c.game)
            << "screen " << static_cast<int>(c.screen) << ", confirm " << static_cast<int>(c.confirm) << ", job "
            << c.job_kind;
    }
}

TEST_F(LauncherQueries, WorkProgressTextRoundsTheWholePercent)
{
    EXPECT_EQ(launcher.work_progress_text(), "Getting its game files");
    launcher.work = sdlfe::new_work();
    struct Case {
        const char* stage;
        double fraction;
        const char* text;
    };
    const Case cases[] = {
        {"", 0, "Getting its game files"},
        {"Downloading", 0, "Downloading"},
        {"Downloading", 0.004, "Downloading \u00b7 0%"},
        {"Downloading", 0.005, "Downloading \u00b7 1%"},
        {"Unpacking", 1.0, "Unpacking \u00b7 100%"},
        {"", 0.5, "Getting its game files \u00b7 50%"},
    };
    for (const Case& c : cases) {
        launcher.work->last_progress = sdlfe::own::Progress{c.stage, c.fraction, "a detail"};
        EXPECT_EQ(launcher.work_progress_text(), c.text) << c.fraction;
    }
}

TEST_F(LauncherQueries, UpdateAllRowStatesInWords)
{
    launcher.running[2].process = reinterpret_cast<SDL_Process*>(&launcher);  // only tested for null
    launcher.release_checks[3].asset_size = 1000;
    launcher.launcher_verdict->asset_size = 0;
    struct Case {
        int game;
        int state;
        int box;         // the box's state
        int meter_mode;  // -1 for no job
        std::uint64_t bytes;
        const char* words;
    };
    const Case cases[] = {
        {3, 0, 1, -1, 0, ""},
        {2, 0, 1, -1, 0, "running: close it to update"},
        {-1, 0, 1, -1, 0, "last: it restarts"},
        {3, 1, 2, -1, 0, "waiting"},
        {-1, 1, 3, -1, 0, "not yet: it restarts"},
        {3, 2, 2, -1, 0, "starting"},
        {3, 2, 2, 3, 0, "setting up"},
        {3, 2, 2, 0, 0, "checking and installing"},
        {3, 2, 2, 2, 0, "checking and installing"},
        {3, 2, 2, 1, 505, "downloading 50%"},
        {3, 2, 2, 1, 1000, "downloading 99%"},
        {4, 2, 2, 1, 505, "downloading"},
        {-1, 2, 2, 1, 505, "downloading"},
        {3, 3, 3, -1, 0, "done"},
        {3, 4, 3, -1, 0, "skipped: no download"},
        {3, 5, 3, -1, 0, "failed: no download"},
        {3, 6, 3, -1, 0, "left for now"},
        {2, 6, 3, -1, 0, "skipped: it's running"},
        {3, 9, 3, -1, 0, ""},
    };
    for (const Case& c : cases) {
        launcher.update_all_state = c.box;
        sdlfe::delete_work(launcher.work);
        launcher.work = nullptr;
        if (c.meter_mode >= 0) {
            launcher.work = sdlfe::new_work();
            launcher.work->meter_mode = c.meter_mode;
            launcher.work->bytes = c.bytes;
        }
        Launcher::UpdateAllRow row;
        row.game = c.game;
        row.state = c.state;
        row.reason = "no download";
        EXPECT_EQ(launcher.update_all_row_state(row), c.words) << "game " << c.game << ", state " << c.state;
    }
    launcher.running[2].process = nullptr;
}

TEST_F(LauncherQueries, ExpansionLineNamesWhatItLacks)
{
    launcher.expansion_folder = "/games/qm";
    struct Case {
        bool no_music;
        bool low_sounds;
        const char* line;
    };
    const Case cases[] = {
        {false, false, "Using Quillmoor at /games/qm"},
        {true, false, "Using Quillmoor at /games/qm. No music."},
        {false, true, "Using Quillmoor at /games/qm. Low-quality sounds."},
        {true, true, "Using Quillmoor at /games/qm. No music, low-quality sounds."},
    };
    for (const Case& c : cases) {
        launcher.expansion_no_music = c.no_music;
        launcher.expansion_low_sounds = c.low_sounds;
        EXPECT_EQ(launcher.expansion_line(), c.line);
    }
}

TEST_F(LauncherQueries, InstalledVersionAndFoldersByGame)
{
    launcher.install_kinds[2] = Launcher::install_record;
    launcher.record_tags[2] = "kv1-v1.2.0";
    launcher.install_kinds[3] = Launcher::install_linked;
    launcher.linked_versions[3] = "0.9";
    launcher.record_tags[4] = "v3.0.0";
    EXPECT_EQ(launcher.installed_version(2), "kv1-v1.2.0");
    EXPECT_EQ(launcher.installed_version(3), "0.9");
    EXPECT_EQ(launcher.installed_version(4), "");
    EXPECT_EQ(launcher.installed_version(-1), "");
    EXPECT_EQ(launcher.installed_version(10), "");

    launcher.unlinked_installs[0] = "/old/kv3";
    launcher.unlinked_installs[2] = "/old/kv1";
    EXPECT_EQ(launcher.unlinked_install(0), "/old/kv3");
    EXPECT_EQ(launcher.unlinked_install(2), "");

    launcher.options.write_dir = "/data/kv3";
    launcher.expansion_write_folder = "/data/qm";
    EXPECT_EQ(launcher.selected_write_folder(), "/data/kv3");
    launcher.selected_game = 1;
    EXPECT_EQ(launcher.selected_write_folder(), "/data/qm");
}

TEST(LauncherTitle, NamesTheVersionWithoutItsV) { EXPECT_EQ(sdlfe::launcher_title(), "Hexfall launcher 2.4.1"); }

} // namespace
