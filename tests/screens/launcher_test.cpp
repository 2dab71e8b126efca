/*
 * Tests Launcher queries on the ScreenTest fixture's launcher: which button is selected, which
 * game a screen is about, progress and row text built from the current Work record and checks, and
 * version and folder lookups by game index. Tests swap Work records in and out through
 * jobs.testing_work, freeing the previous one with delete_work first, and reach check state
 * through BackgroundChecks::TestSeam. The LauncherLife tests build their own Launcher to check the
 * start values read from the environment. They also check that ending a launcher raises the
 * closing flag, joins each thread it holds, waits a bounded number of looks for later asks and
 * then lets go of their records.
 */
#include "screen_fixture.h"
#include "tests/screens/checks/checks_test_seam.h"

#include "net/closing.h"
#include "tests/support/env_var.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using sdlfe::BackgroundChecks;
using sdlfe::Launcher;
using screentest::ScreenTest;

using LauncherQueries = ScreenTest;

// Focus is read first and hover only when focus is -1. An enabled in-range index is returned as it
// is, and anything else gives -1.
TEST_F(LauncherQueries, SelectedButtonIsFocusThenHoverAndOnlyAnEnabledOne)
{
    launcher.view.buttons.resize(3);
    launcher.view.buttons[2].enabled = false;
    struct Case {
        int focus;
        int hover;
        int selected;
    };
    // For example, focus 2 (disabled) or focus 3 (past the last of three buttons) gives -1 and
    // does not fall back to hover 0, while focus -1 with hover 1 gives 1.
    const Case cases[] = {
        {-1, -1, -1}, {0, 1, 0}, {-1, 1, 1}, {2, 0, -1}, {-1, 2, -1}, {3, 0, -1}, {-1, 3, -1}, {-5, -1, -1},
    };
    for (const Case& c : cases) {
        launcher.view.focus = c.focus;
        launcher.view.hover = c.hover;
        EXPECT_EQ(launcher.view.selected_button(), c.selected) << "focus " << c.focus << ", hover " << c.hover;
    }
}

TEST_F(LauncherQueries, ScreenGameFollowsTheScreenAndWhatItAsks)
{
    // Each source of a game gets its own number, so a case's expected value shows which one was
    // read: 1 selected, 4 place, 2 needs, 5 page, 3 job, 6 files.
    launcher.selected_game = 1;
    launcher.actions.kept.place_game = 4;
    launcher.actions.kept.needs_game = 2;
    launcher.view.page.game = 5;
    launcher.jobs.set_job_game(3);
    struct Case {
        Launcher::ScreenKind screen;
        Launcher::ConfirmKind confirm;
        int job_kind;  // -1 for no job
        int files_game;
        int game;
    };
    using S = Launcher::ScreenKind;
    using C = Launcher::ConfirmKind;
    // For example, find gives files_game 6 when set and falls back to the selected 1 when it is
    // -1. An install job reads the job's game 3 and an uninstall reads the page's 5, while the
    // launcher update and file check jobs name no game at all.
    const Case cases[] = {
        {S::main, C::none, -1, 6, -1},
        {S::update, C::none, -1, 6, -1},
        {S::find, C::none, -1, 6, 6},
        {S::find, C::none, -1, -1, 1},
        {S::notes, C::none, -1, -1, 1},
        {S::data, C::none, -1, -1, 1},
        {S::copies, C::none, -1, 6, 6},
        {S::copies, C::none, -1, -1, 1},
        {S::confirm, C::none, -1, -1, 1},
        {S::confirm, C::move_data, -1, -1, 1},
        {S::confirm, C::old_copy, -1, 6, 6},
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
        {S::work, C::none, Launcher::job_look, 6, 6},
        {S::work, C::none, Launcher::job_none, -1, 1},
        {S::work, C::none, Launcher::job_kit_look, 6, 6},
        {S::work, C::none, Launcher::job_original_files, -1, 1},
        {S::game_page, C::none, -1, 6, 5},
    };
    for (const Case& c : cases) {
        launcher.view.screen = c.screen;
        launcher.view.confirm_kind = c.confirm;
        launcher.actions.kept.files_game = c.files_game;
        // The previous case's record is freed first; on the first pass there may be none, and
        // delete_work takes null.
        sdlfe::delete_work(launcher.jobs.work());
        launcher.jobs.testing_work() = nullptr;
        // job_kind -1 leaves no record at all, which is not the same as a record whose kind is
        // job_none.
        if (c.job_kind >= 0) {
            launcher.jobs.testing_work() = sdlfe::new_work();
            launcher.jobs.work()->kind = c.job_kind;
        }
        EXPECT_EQ(launcher.queries.screen_game(), c.game)
            << "screen " << static_cast<int>(c.screen) << ", confirm " << static_cast<int>(c.confirm) << ", job "
            << c.job_kind;
    }
}

TEST_F(LauncherQueries, WorkProgressTextRoundsTheWholePercent)
{
    EXPECT_EQ(launcher.jobs.work_progress_text(), "Getting its game files");
    launcher.jobs.testing_work() = sdlfe::new_work();
    struct Case {
        const char* stage;
        double fraction;
        const char* text;
    };
    // 0.004 gives 0% and 0.005 gives 1%, a zero fraction shows no percent at all, and an empty
    // stage falls back to the default words.
    const Case cases[] = {
        {"", 0, "Getting its game files"},
        {"Downloading", 0, "Downloading"},
        {"Downloading", 0.004, "Downloading \u00b7 0%"},
        {"Downloading", 0.005, "Downloading \u00b7 1%"},
        {"Unpacking", 1.0, "Unpacking \u00b7 100%"},
        {"", 0.5, "Getting its game files \u00b7 50%"},
    };
    for (const Case& c : cases) {
        // last_progress is set directly, skipping progress and its clamping; the detail never
        // shows in the text.
        launcher.jobs.work()->last_progress = sdlfe::own::Progress{c.stage, c.fraction, "a detail"};
        EXPECT_EQ(launcher.jobs.work_progress_text(), c.text) << c.fraction;
    }
}

TEST_F(LauncherQueries, WorkProgressTextOfAnyReportedFraction)
{
    launcher.jobs.testing_work() = sdlfe::new_work();
    // These go through progress, so clamping comes first: NaN and -1 become 0 and show no percent,
    // and 5 and 1e999 become 1 and show 100%.
    const std::vector<std::pair<double, const char*>> cases = {
        {std::numeric_limits<double>::quiet_NaN(), "Copying"},
        {-1, "Copying"},
        {5, "Copying \u00b7 100%"},
        {std::strtod("1e999", nullptr), "Copying \u00b7 100%"},
        {0.5, "Copying \u00b7 50%"},
    };
    for (const auto& [fraction, text] : cases) {
        ::testing::internal::CaptureStdout();
        launcher.jobs.work()->progress(sdlfe::own::Progress{"Copying", fraction, ""});
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(launcher.jobs.work_progress_text(), text) << fraction;
    }
}

TEST_F(LauncherQueries, UpdateAllRowStatesInWords)
{
    // Only being non-null matters here: it makes game 2 count as running.
    launcher.running.testing_slot(2).process = reinterpret_cast<SDL_Process*>(&launcher);  // only tested for null
    launcher.games[3].check = screentest::checked(3, "v1.0.0", 3, 1000);
    // An empty verdict gives the launcher's own row (game -1) a check with no assets, so its
    // download shows no percent.
    BackgroundChecks::TestSeam::launcher_update(launcher.checks) = std::make_shared<upgrades::update::Verdict>();
    struct Case {
        int game;
        int state;
        int box;         // the box's state
        int meter_mode;  // -1 for no job
        std::uint64_t bytes;
        const char* words;
    };
    // The meter mode picks the words while downloading: no job gives starting, 3 gives setting up,
    // 0 or 2 give checking and installing, and 1 adds a percent. For game 3, 505 bytes show 50%
    // and 1000 show 99%, so the percent drops its fraction and stays below 100. Game 4 and the
    // launcher row have no size and show none.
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
        launcher.view.update_all.state = c.box;
        sdlfe::delete_work(launcher.jobs.work());
        launcher.jobs.testing_work() = nullptr;
        if (c.meter_mode >= 0) {
            launcher.jobs.testing_work() = sdlfe::new_work();
            launcher.jobs.work()->meter_mode = c.meter_mode;
            launcher.jobs.work()->bytes = c.bytes;
        }
        Launcher::UpdateAllRow row;
        row.game = c.game;
        row.state = c.state;
        // reason follows "skipped:" and "failed:" in states 4 and 5.
        row.reason = "no download";
        EXPECT_EQ(launcher.update_all_row_state(row), c.words) << "game " << c.game << ", state " << c.state;
    }
    // The launcher's row reads the size of its package for this computer,
    // not of any other file of the release.
    launcher.checks.launcher_update()->release.tag = "v2.5.0";
    // 505 of the second asset's 2000 bytes gives 25%, while the first asset's 100 bytes would have
    // gone past 100%.
    launcher.checks.launcher_update()->release.assets = {
        {"Hexfall-Launcher-2.5.0-win64.zip", "https://example.test/w", 100},
        {"Hexfall-Launcher-2.5.0-x86_64.AppImage", "https://example.test/l", 2000},
    };
    launcher.view.update_all.state = 2;
    launcher.jobs.testing_work() = sdlfe::new_work();
    launcher.jobs.work()->meter_mode = 1;
    launcher.jobs.work()->bytes = 505;
    Launcher::UpdateAllRow row;
    row.game = -1;
    row.state = 2;
    EXPECT_EQ(launcher.update_all_row_state(row), "downloading 25%");
    sdlfe::delete_work(launcher.jobs.work());
    launcher.jobs.testing_work() = nullptr;
    launcher.running.testing_slot(2).process = nullptr;
}

TEST_F(LauncherQueries, ExpansionLineNamesWhatItLacks)
{
    launcher.installs.expansion_folder = "/games/qm";
    struct Case {
        bool no_music;
        bool low_sounds;
        const char* line;
    };
    // Both lacks are joined with a comma into one sentence, the second in lower case.
    const Case cases[] = {
        {false, false, "Using Quillmoor at /games/qm"},
        {true, false, "Using Quillmoor at /games/qm. No music."},
        {false, true, "Using Quillmoor at /games/qm. Low-quality sounds."},
        {true, true, "Using Quillmoor at /games/qm. No music, low-quality sounds."},
    };
    for (const Case& c : cases) {
        launcher.play_options.expansion_no_music = c.no_music;
        launcher.play_options.expansion_low_sounds = c.low_sounds;
        EXPECT_EQ(launcher.expansion_line(), c.line);
    }
}

TEST_F(LauncherQueries, InstalledVersionAndFoldersByGame)
{
    // A record install reads record.tag and a linked install reads linked_version. Game 4 has a
    // tag but the default install kind, so it reads empty, as do the indexes -1 and 10, which are
    // out of range.
    launcher.games[2].install_kind = Launcher::install_record;
    launcher.games[2].record.tag = "kv1-v1.2.0";
    launcher.games[3].install_kind = Launcher::install_linked;
    launcher.games[3].linked_version = "0.9";
    launcher.games[4].record.tag = "v3.0.0";
    EXPECT_EQ(launcher.games.installed_version(2), "kv1-v1.2.0");
    EXPECT_EQ(launcher.games.installed_version(3), "0.9");
    EXPECT_EQ(launcher.games.installed_version(4), "");
    EXPECT_EQ(launcher.games.installed_version(-1), "");
    EXPECT_EQ(launcher.games.installed_version(10), "");

    launcher.options.write_dir = "/data/kv3";
    launcher.options.qm_write_dir = "/data/qm";
    // Before selected_game is set to 1, the write folder is write_dir; game 1 then reads
    // qm_write_dir.
    EXPECT_EQ(launcher.queries.selected_write_folder(), "/data/kv3");
    launcher.selected_game = 1;
    EXPECT_EQ(launcher.queries.selected_write_folder(), "/data/qm");

    // A game without a folder of its own goes to the run's games folder.
    launcher.games_folder = "/data/games";
    launcher.games[1].picked_folder = "/picked/qm";
    EXPECT_EQ(launcher.queries.games_folder_for(0), "/data/games");
    EXPECT_EQ(launcher.queries.games_folder_for(1), "/picked/qm");
    EXPECT_EQ(launcher.queries.games_folder_for(-1), "");
    EXPECT_EQ(launcher.queries.games_folder_for(10), "");
}

TEST(LauncherTitle, NamesTheVersionWithoutItsV) { EXPECT_EQ(sdlfe::launcher_title(), "Hexfall launcher 2.4.1"); }

// What a launcher holds right after it was built, under the environment that
// the scripted runs set, read as a run reads it.
TEST(LauncherLife, ConstructorStartValues)
{
    struct Case {
        std::optional<std::string> frames;
        std::optional<std::string> pick_other;
        long frame_limit;
        bool picks_other;
    };
    // The frame count is read from leading digits, so "12x" gives 12 and "abc" gives 0. The
    // pick-other variable counts as soon as it is set, even to "".
    const Case cases[] = {
        {std::nullopt, std::nullopt, 0, false},
        {"30", "", 30, true},
        {"abc", "1", 0, true},
        {"12x", std::nullopt, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames.value_or("(unset)"));
        kv3test::EnvVar frames("KV3_LAUNCHER_FRAMES", c.frames);
        kv3test::EnvVar pick_other("KV3_LAUNCHER_PICK_OTHER", c.pick_other);
        // The flag is raised before construction, so the check below proves that the constructor
        // clears it.
        sdlfe::set_closing(true);
        sdlfe::LauncherOptions options;
        options.write_dir = "/data/kv3";
        options.script = sdlfe::scripted_run_from_environment();
        Launcher launcher(options);

        EXPECT_FALSE(sdlfe::launcher_closing.load()) << "cleared as the constructor's last step";
        EXPECT_EQ(launcher.frames.frame_limit, c.frame_limit);
        EXPECT_EQ(launcher.script.pick_other, c.picks_other);
        EXPECT_EQ(launcher.options.write_dir, "/data/kv3");
        EXPECT_TRUE(launcher.view.dirty);
        EXPECT_FALSE(launcher.view.hover_check);
        EXPECT_EQ(launcher.view.screen, Launcher::ScreenKind::main);
        EXPECT_EQ(launcher.view.hover, -1);
        EXPECT_EQ(launcher.view.focus, -1);
        EXPECT_EQ(launcher.actions.kept.files_game, -1);
        EXPECT_EQ(launcher.view.page.game, -1);
        EXPECT_EQ(launcher.actions.kept.needs_game, -1);
        EXPECT_EQ(launcher.title_text.ui, &launcher.ui);
        EXPECT_EQ(launcher.body_text.ui, &launcher.ui);
        EXPECT_FALSE(launcher.title_text.body);
        EXPECT_TRUE(launcher.body_text.body);
        EXPECT_EQ(launcher.checks.launcher_update(), nullptr);
        // The self check state starts at 2, the same as a default SelfCheck's verdict.
        EXPECT_EQ(launcher.checks.self_state(), 2);
        for (const auto& game_record : launcher.games) {
            const upgrades::update::GameVerdict& check = game_record.check;
            EXPECT_EQ(check.state, 0);
            EXPECT_EQ(check.platform, upgrades::update::Platform::Linux);
        }
        EXPECT_EQ(launcher.jobs.work(), nullptr);
        for (const upgrades::update::GameVerdict& slot : BackgroundChecks::GamesCheck{}.slots) {
            EXPECT_EQ(slot.state, 0);
            EXPECT_EQ(slot.platform, upgrades::update::Platform::Linux);
        }
        EXPECT_EQ(BackgroundChecks::SelfCheck{}.verdict.state, 2);
        EXPECT_EQ(launcher.checks.games_check(), nullptr);
        EXPECT_EQ(launcher.checks.self_check(), nullptr);
        EXPECT_FALSE(launcher.view.picker_open);
        EXPECT_FALSE(launcher.view.picker_notice);
        EXPECT_FALSE(launcher.picker.wanted());
        EXPECT_EQ(launcher.audio.sounds.device, 0u);
        EXPECT_FALSE(launcher.audio.sounds_allowed);
        EXPECT_FALSE(launcher.audio.sounds_opened);
        EXPECT_FALSE(launcher.run_exit.quit);
        EXPECT_EQ(launcher.run_exit.exit.kind, 0);
    }
}

// A thread that, like an ask or a check, runs until the launcher closes (or,
// should it never close, gives up after a while) and notes which it was.
struct UntilClosing {
    std::atomic<int> saw_closing{0};
    std::atomic<int> gave_up{0};

    std::thread start()
    {
        return std::thread([this] {
            // Twenty seconds is a way out for a launcher that never raises the flag: the test then
            // fails on gave_up instead of hanging.
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!sdlfe::launcher_closing.load()) {
                if (std::chrono::steady_clock::now() > give_up) {
                    ++gave_up;
                    return;
                }
                std::this_thread::yield();
            }
            ++saw_closing;
        });
    }
};

// The end raises the closing flag before it waits for anything, and joins
// every thread the run started: a joinable thread left behind would end the
// program.
TEST(LauncherLife, EndJoinsEveryThreadAfterRaisingTheClosingFlag)
{
    UntilClosing threads;
    auto ask = std::make_shared<BackgroundChecks::LaterAsk>();
    std::thread answering;
    {
        Launcher launcher{sdlfe::LauncherOptions{}};
        BackgroundChecks::TestSeam::catalog_fetch_thread(launcher.checks) = threads.start();
        // With the catalog fetch, these three status threads, the games check, the self check and
        // one count thread, seven threads are started, which matches saw_closing below.
        for (std::size_t i : {0u, 3u, 9u}) {
            BackgroundChecks::TestSeam::status_thread(launcher.checks, i) = threads.start();
        }
        BackgroundChecks::TestSeam::games_check(launcher.checks) = std::make_unique<BackgroundChecks::GamesCheck>();
        BackgroundChecks::TestSeam::games_check(launcher.checks)->thread = threads.start();
        BackgroundChecks::TestSeam::self_check(launcher.checks) = std::make_unique<BackgroundChecks::SelfCheck>();
        BackgroundChecks::TestSeam::self_check(launcher.checks)->thread = threads.start();
        launcher.counts.count_threads().push_back(threads.start());
        // A later ask that answers once the launcher closes is waited for.
        BackgroundChecks::TestSeam::later_ask(launcher.checks, 1) = ask;
        // One millisecond per look and a million looks, so the wait can end only because the ask
        // answers.
        BackgroundChecks::TestSeam::later_ask_look_ms(launcher.checks) = 1;
        BackgroundChecks::TestSeam::later_ask_looks(launcher.checks) = 1000000;
        // done is set only after the closing flag is up, so the end must raise the flag before it
        // waits on asks, or it would wait out the whole bound.
        answering = std::thread([ask] {
            while (!sdlfe::launcher_closing.load()) {
                std::this_thread::yield();
            }
            ask->done = true;
        });
        EXPECT_TRUE(launcher.status_asks.later_asks_pending());
    }
    answering.join();
    // Every thread saw the flag, and none ran out of time.
    EXPECT_EQ(threads.saw_closing.load(), 7);
    EXPECT_EQ(threads.gave_up.load(), 0);
    EXPECT_TRUE(ask->done.load());
    // The launcher's record was released when the launcher went out of scope.
    EXPECT_EQ(ask.use_count(), 1) << "the launcher let go of its record";
    // The closing flag is global, so it is lowered again for the tests that follow.
    sdlfe::set_closing(false);
}

// A later ask that never answers holds the end up for its bounded number of
// looks only; its record stays valid for the thread that still holds it.
TEST(LauncherLife, EndLeavesAHangingLaterAskBehind)
{
    auto hanging = std::make_shared<BackgroundChecks::LaterAsk>();
    auto answered = std::make_shared<BackgroundChecks::LaterAsk>();
    answered->done = true;
    {
        Launcher launcher{sdlfe::LauncherOptions{}};
        BackgroundChecks::TestSeam::later_ask(launcher.checks, 0) = answered;
        // An ask that is already done does not count as pending.
        EXPECT_FALSE(launcher.status_asks.later_asks_pending()) << "a done ask is not waited for";
        BackgroundChecks::TestSeam::later_ask(launcher.checks, 4) = hanging;
        EXPECT_TRUE(launcher.status_asks.later_asks_pending());
        // The default bound is 100 looks of 10 ms each; setting the look time to 0 below lets this
        // end run through them at once.
        EXPECT_EQ(launcher.checks.later_ask_looks(), 100);
        EXPECT_EQ(launcher.checks.later_ask_look_ms(), 10u);
        BackgroundChecks::TestSeam::later_ask_look_ms(launcher.checks) = 0;
    }
    EXPECT_FALSE(hanging->done.load());
    // The hanging record is written after the end to show it is still alive, held now only by the
    // test.
    hanging->program = "still writable";
    EXPECT_EQ(hanging.use_count(), 1);
    sdlfe::set_closing(false);
}

} // namespace
