/*
 * Tests how the launcher's action dispatcher answers a button id. Each test sets a Launcher into a
 * state, presses an id through actions.activate, and checks the screen, the status line and its
 * good flag, the select-sound count, and what the press printed to standard output. The main test
 * walks a table of Case rows, each on a fresh Launcher. The other tests press the fixture's own
 * launcher several times in turn, so each press starts from what the one before left. The last
 * test keeps a job waiting on an atomic flag while it presses, then lets the job end and joins its
 * thread.
 */
#include "games/kv3_cfg.h"
#include "screens/launcher.h"
#include "screens/jobs/work.h"
#include "tests/screens/games/copies_test_seam.h"
#include "tests/screens/screen_fixture.h"
#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using sdlfe::Launcher;
using Screen = Launcher::ScreenKind;
using Confirm = Launcher::ConfirmKind;

// Adds to the screen fixture a press that returns only the output the press printed; the
// one-argument form presses the fixture's own launcher.
class Dispatcher : public screentest::ScreenTest {
protected:
    // Presses the id and keeps what the press logged.
    std::string press(int id) { return press(launcher, id); }
    // Static so the table rows can press launchers they build themselves, not only the fixture's.
    static std::string press(Launcher& l, int id)
    {
        // Capture starts just before the press and is collected just after, so the returned text
        // holds this press's lines and nothing printed earlier.
        testing::internal::CaptureStdout();
        l.actions.activate(id);
        return testing::internal::GetCapturedStdout();
    }
};

// One press from a state: where it leaves the screen, the status line and
// the sound, and what it logs.
struct Case {
    // Shown through SCOPED_TRACE, so a failing check names the row it came from.
    const char* name;
    // Null leaves the fresh launcher as it was built.
    std::function<void(Launcher&)> state;
    int id;
    Screen screen;
    // An empty status here also turns off the check of the good flag.
    std::string status;
    bool good;
    // The expected value of audio.select_sounds after the press; most presses count one, the
    // silent install and update presses none, and the rows that pass on to a second action two.
    std::uint64_t sounds;
    std::string log;  // a piece of the log, empty for any
    // Extra checks run after the common ones; null runs none.
    std::function<void(const Launcher&)> more;
};

// Builds an update-all row. In the CLOSE rows below, state 3 is listed as updated, 5 as not
// updated, and 4 and 6 in neither list.
Launcher::UpdateAllRow row(const std::string& name, const std::string& to, int state, bool running = false)
{
    Launcher::UpdateAllRow r;
    r.name = name;
    r.to = to;
    r.state = state;
    r.running = running;
    return r;
}

// The status "before" with a good flag lets a row tell whether BACK kept the status (it expects
// "before") or cleared it (it expects "").
void confirm(Launcher& l, Confirm kind)
{
    l.view.screen = Screen::confirm;
    l.view.confirm_kind = kind;
    l.view.status = "before";
    l.view.status_good = true;
}

// Four rows with paths /copy0 to /copy3, so id 164 falls on no row and the row expects nothing to
// happen.
void four_copies(Launcher& l)
{
    l.view.screen = Screen::copies;
    sdlfe::Copies::TestSeam::list(l.copies).resize(4);
    for (std::size_t r = 0; r < 4; ++r) {
        sdlfe::Copies::TestSeam::list(l.copies)[r].path = "/copy" + std::to_string(r);
    }
}

TEST_F(Dispatcher, EachPressActsOnTheStateItFinds)
{
    // Some presses name a game past the table's seven.
    if (!screentest::fixed_games_alone()) {
        // With a game table larger than the fixed one, the check is handed to run_this_test_alone,
        // whose result must be 0.
        EXPECT_EQ(kv3test::run_this_test_alone(), 0);
        return;
    }
    // The first two rows press ids that no screen offers: screen and status stay as they were, yet
    // one select sound is still counted.
    const Case cases[] = {
        {"no screen offers 5",
         [](Launcher& l) {
             // A good status that the press must leave untouched.
             l.view.status = "kept";
             l.view.status_good = true;
         },
         5, Screen::main, "kept", true, 1, "", nullptr},
        {"no screen offers 244",
         [](Launcher& l) {
             l.view.status = "kept";
             l.view.status_good = true;
         },
         244, Screen::main, "kept", true, 1, "", nullptr},
        {"install is silent", nullptr, Launcher::id_install_base, Screen::main, "", false, 0, "", nullptr},
        {"update is silent", nullptr, Launcher::id_update_base + 6, Screen::main, "", false, 0, "", nullptr},
        {"117 with seven games is no install", nullptr, 117, Screen::main, "", false, 1, "", nullptr},
        {"164 is no copy row", four_copies, 164, Screen::copies, "", false, 1, "", nullptr},
        {"168 picks a file", four_copies, Launcher::id_copies_pick_file, Screen::find,
         "Pick the copy to use: a disc image, a download, or Korv3.exe.", true, 1, "screen find",
         [](const Launcher& l) { EXPECT_TRUE(l.view.picker_open); }},
        {"BACK on the move question", [](Launcher& l) { confirm(l, Confirm::move_data); }, Launcher::id_back,
         Screen::data, "before", true, 1, "screen data", nullptr},
        {"BACK on the old copy keeps it",
         [](Launcher& l) {
             // BACK here keeps the old copy, so the expected status names this folder, and two
             // sounds are counted.
             confirm(l, Confirm::old_copy);
             l.actions.kept.old_data_folder = "/old/data";
         },
         Launcher::id_back, Screen::main, "The old copy stays in /old/data.", true, 2, "screen main", nullptr},
        {"BACK on the Vulkan question", [](Launcher& l) { confirm(l, Confirm::vulkan); }, Launcher::id_back,
         Screen::main, "before", true, 1, "", nullptr},
        {"BACK on a file from someone", [](Launcher& l) { confirm(l, Confirm::from_someone); }, Launcher::id_back,
         Screen::main, "", true, 1, "", [](const Launcher& l) { EXPECT_EQ(l.view.confirm_kind, Confirm::none); }},
        {"BACK on the place question",
         [](Launcher& l) {
             confirm(l, Confirm::place);
             // Set so the row can check that BACK resets the place game to -1.
             l.actions.kept.place_game = 4;
         },
         Launcher::id_back, Screen::main, "before", true, 1, "",
         [](const Launcher& l) { EXPECT_EQ(l.actions.kept.place_game, -1); }},
        {"BACK on no music asked from the find screen",
         [](Launcher& l) {
             confirm(l, Confirm::no_music);
             // With confirm_from at 1 BACK returns to the find screen; the next row leaves it
             // unset and BACK returns to the notes.
             l.view.confirm_from = 1;
         },
         Launcher::id_back, Screen::find, "before", true, 1, "", nullptr},
        {"BACK on no music asked from the notes", [](Launcher& l) { confirm(l, Confirm::no_music); }, Launcher::id_back,
         Screen::notes, "before", true, 1, "", nullptr},
        {"BACK on the needs question",
         [](Launcher& l) {
             confirm(l, Confirm::needs);
             // Both are set so the row can check that BACK clears the game and empties the list.
             l.actions.kept.needs_game = 2;
             l.actions.kept.needs = {0, 1};
         },
         Launcher::id_back, Screen::main, "before", true, 1, "",
         [](const Launcher& l) {
             EXPECT_EQ(l.actions.kept.needs_game, -1);
             EXPECT_TRUE(l.actions.kept.needs.empty());
         }},
        {"BACK on the found copy", [](Launcher& l) { confirm(l, Confirm::found); }, Launcher::id_back, Screen::find,
         "before", true, 1, "", nullptr},
        {"BACK on the notes goes on as OK",
         [](Launcher& l) {
             // BACK on the notes goes on as OK would: the status is cleared and two sounds are
             // counted.
             l.view.screen = Screen::notes;
             l.view.status = "x";
         },
         Launcher::id_back, Screen::main, "", false, 2, "", nullptr},
        {"BACK on a find screen opened from a page",
         [](Launcher& l) {
             l.view.screen = Screen::find;
             // The find screen came from game 4's page, so BACK returns to that page and clears
             // files_from_button.
             l.view.return_page = 4;
             l.actions.kept.files_from_button = true;
         },
         Launcher::id_back, Screen::game_page, "", false, 1, "",
         [](const Launcher& l) {
             EXPECT_EQ(l.view.page.game, 4);
             EXPECT_FALSE(l.actions.kept.files_from_button);
         }},
        {"BACK on a find screen",
         [](Launcher& l) {
             // The status "x" shows that BACK clears it on its way to the main screen.
             l.view.screen = Screen::find;
             l.view.status = "x";
         },
         Launcher::id_back, Screen::main, "", false, 1, "screen main", nullptr},
        {"BACK on the data screen",
         [](Launcher& l) {
             // BACK from the data screen returns to the find screen, not to the main one.
             l.view.screen = Screen::data;
             l.view.status = "x";
         },
         Launcher::id_back, Screen::find, "", false, 1, "", nullptr},
        {"BACK on the copies screen", four_copies, Launcher::id_back, Screen::find, "", false, 1, "", nullptr},
        {"BACK on the update screen", [](Launcher& l) { l.view.screen = Screen::update; }, Launcher::id_back,
         Screen::main, "", false, 1, "", nullptr},
        {"BACK on a page with the panel open closes the panel",
         [](Launcher& l) {
             // With the uninstall panel open, BACK closes the panel and stays on the page.
             l.view.screen = Screen::game_page;
             l.view.page.game = 4;
             l.view.page.uninstall = true;
         },
         Launcher::id_back, Screen::game_page, "", false, 1, "screen game",
         [](const Launcher& l) { EXPECT_FALSE(l.view.page.uninstall); }},
        {"BACK on a page",
         [](Launcher& l) {
             l.view.screen = Screen::game_page;
             l.view.page.game = 4;
         },
         Launcher::id_back, Screen::main, "", false, 1, "screen main", nullptr},
        {"the page's uninstall panel opens",
         [](Launcher& l) {
             // Opening the panel also sets knows_removal, and the status "x" is cleared.
             l.view.screen = Screen::game_page;
             l.view.page.game = 4;
             l.view.status = "x";
         },
         Launcher::id_open_uninstall_linked, Screen::game_page, "", false, 1, "",
         [](const Launcher& l) {
             EXPECT_TRUE(l.view.page.uninstall);
             EXPECT_TRUE(l.view.page.knows_removal);
         }},
        {"the page's panel closes",
         [](Launcher& l) {
             l.view.screen = Screen::game_page;
             l.view.page.game = 4;
             l.view.page.uninstall = true;
         },
         Launcher::id_close_panel, Screen::game_page, "", false, 1, "",
         [](const Launcher& l) { EXPECT_FALSE(l.view.page.uninstall); }},
        {"the page's second view",
         [](Launcher& l) {
             l.view.screen = Screen::game_page;
             l.view.page.game = 4;
         },
         Launcher::id_page_whats_new, Screen::game_page, "", false, 1, "",
         [](const Launcher& l) { EXPECT_TRUE(l.view.page.whats_new); }},
        {"a fixed id does nothing on a page",
         [](Launcher& l) {
             // On a page the fixed QUIT id is ignored: run_exit.quit stays false.
             l.view.screen = Screen::game_page;
             l.view.page.game = 4;
         },
         Launcher::id_quit, Screen::game_page, "", false, 1, "",
         [](const Launcher& l) { EXPECT_FALSE(l.run_exit.quit); }},
        {"a game's page opens from any screen",
         [](Launcher& l) {
             // Already on game 4's page, id_page_base plus 5 moves to game 5's page.
             l.view.screen = Screen::game_page;
             l.view.page.game = 4;
         },
         Launcher::id_page_base + 5, Screen::game_page, "", false, 1, "",
         [](const Launcher& l) { EXPECT_EQ(l.view.page.game, 5); }},
        {"CLOSE with two done and one failed",
         [](Launcher& l) {
             // CLOSE writes one status naming the updated and the not-updated games, with a good
             // flag only when none failed, then resets the box to state 0 and empties its rows.
             l.view.update_all.state = 3;
             l.view.update_all.rows = {row("Osric", "1.2", 3), row("Korvath 3", "3.1", 5), row("Vedra", "2.0", 3)};
         },
         Launcher::id_box_close, Screen::main, "Updated: Osric 1.2, Vedra 2.0. Not updated: Korvath 3.", false, 1, "",
         [](const Launcher& l) {
             EXPECT_EQ(l.view.update_all.state, 0);
             EXPECT_TRUE(l.view.update_all.rows.empty());
         }},
        {"CLOSE with none failed",
         [](Launcher& l) {
             l.view.update_all.state = 3;
             l.view.update_all.rows = {row("Osric", "1.2", 3), row("Vedra", "2.0", 4)};
         },
         Launcher::id_box_close, Screen::main, "Updated: Osric 1.2.", true, 1, "", nullptr},
        {"CLOSE with only failures",
         [](Launcher& l) {
             l.view.update_all.state = 3;
             l.view.update_all.rows = {row("Osric", "1.2", 5)};
         },
         Launcher::id_box_close, Screen::main, "Not updated: Osric.", false, 1, "", nullptr},
        {"CLOSE with nothing done",
         [](Launcher& l) {
             // With only a state 6 row nothing is reported: the status "x" becomes empty.
             l.view.status = "x";
             l.view.update_all.state = 3;
             l.view.update_all.rows = {row("Osric", "1.2", 6)};
         },
         Launcher::id_box_close, Screen::main, "", true, 1, "", nullptr},
        {"Korvath 1 with neither install found", [](Launcher& l) { l.installs.kv1_program_known = true; },
         Launcher::id_play_kv1, Screen::main, "Korvath 1 needs Korvath 3 and Quillmoor: find them in GAME FILES.",
         false, 1, "screen main", nullptr},
        {"Korvath 1 too old for its 1989 game",
         [](Launcher& l) {
             // The Korvath 3 install and the expansion folder are both known, and game 2 has
             // answered its status with program version v0.9, so the press is refused as too old
             // rather than for a missing install.
             l.installs.kv1_program_known = true;
             l.installs.kv3_install = {true, "/kv3", "1.2", "", false};
             l.installs.expansion_folder = "/qm";
             l.checks.set_status_answered(2, true);
             l.installs.program_versions[2] = "v0.9";
         },
         Launcher::id_play_kv1, Screen::main,
         "This Korvath 1 Rewoven is older than the launcher: update it to set up your Korvath (1989).", false, 1,
         "Korvath 1 Rewoven v0.9 cannot be given its Korvath (1989): said", nullptr},
        {"Korvath 3 not installed", nullptr, Launcher::id_play_main, Screen::main,
         "Korvath 3 isn't installed yet: press INSTALL on its card.", false, 1, "", nullptr},
        {"QUIT", nullptr, Launcher::id_quit, Screen::main, "", false, 1, "",
         [](const Launcher& l) { EXPECT_TRUE(l.run_exit.quit); }},
    };
    // A fresh launcher for each row, so no row's state carries into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sdlfe::Launcher l{sdlfe::LauncherOptions{}};
        // Both text styles get the fixture's measurer before the press.
        l.title_text.ui = &measurer;
        l.body_text.ui = &measurer;
        if (c.state) {
            c.state(l);
        }
        const std::string log = press(l, c.id);
        EXPECT_EQ(l.view.screen, c.screen);
        EXPECT_EQ(l.view.status, c.status);
        // Rows that expect no status leave the good flag unchecked.
        if (!c.status.empty()) {
            EXPECT_EQ(l.view.status_good, c.good);
        }
        EXPECT_EQ(l.audio.select_sounds, c.sounds);
        // An empty expected piece is found at position 0, so it passes on any log.
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
        if (c.more) {
            c.more(l);
        }
    }
}

TEST_F(Dispatcher, TickingARowFlipsItAndARunningRowStays)
{
    // State 1 is the box before it runs; the second row is marked running.
    launcher.view.update_all.state = 1;
    launcher.view.update_all.rows = {row("Osric", "1.2", 0), row("Vedra", "2.0", 0, true)};
    // The first press unticks Osric, so a row made by row() starts ticked, and the press logs the
    // change.
    EXPECT_NE(press(Launcher::id_tick_base).find("kv3: launcher: update all: Osric unticked\n"), std::string::npos);
    EXPECT_FALSE(launcher.view.update_all.rows[0].ticked);
    // After the press, the focus stays on the tick button just pressed.
    ASSERT_GE(launcher.view.focus, 0);
    EXPECT_EQ(launcher.view.buttons[static_cast<std::size_t>(launcher.view.focus)].id, Launcher::id_tick_base);
    EXPECT_NE(press(Launcher::id_tick_base).find("kv3: launcher: update all: Osric ticked\n"), std::string::npos);
    EXPECT_TRUE(launcher.view.update_all.rows[0].ticked);
    // Pressing the running row logs nothing and leaves it ticked.
    EXPECT_EQ(press(Launcher::id_tick_base + 1).find("update all:"), std::string::npos);
    EXPECT_TRUE(launcher.view.update_all.rows[1].ticked);
    // Once the box runs, a row is no longer ticked.
    launcher.view.update_all.state = 2;
    launcher.actions.activate(Launcher::id_tick_base);
    EXPECT_TRUE(launcher.view.update_all.rows[0].ticked);
}

TEST_F(Dispatcher, TryAgainChecksVulkanAgain)
{
    {
        // The inner block ends this variable's scope before the second EnvVar sets it again.
        kv3test::EnvVar check("KV3_VULKAN_CHECK", "noloader");
        confirm(launcher, Confirm::vulkan);
        EXPECT_NE(press(Launcher::id_vulkan_try_again).find("kv3: launcher: Vulkan checked again: still missing\n"),
                  std::string::npos);
        // A failed check stores 1 and keeps the Vulkan question on screen; the check that finds
        // Vulkan stores 0 and goes to the main screen.
        EXPECT_EQ(launcher.vulkan_result, 1);
        EXPECT_EQ(launcher.view.screen, Screen::confirm);
    }
    kv3test::EnvVar check("KV3_VULKAN_CHECK", "ok");
    EXPECT_NE(press(Launcher::id_vulkan_try_again).find("kv3: launcher: Vulkan checked again: found\n"),
              std::string::npos);
    EXPECT_EQ(launcher.vulkan_result, 0);
    EXPECT_EQ(launcher.view.screen, Screen::main);
    EXPECT_EQ(launcher.view.status, "Vulkan found: Korvath 3 can start.");
    EXPECT_TRUE(launcher.view.status_good);
}

TEST_F(Dispatcher, UnlinkKeepsTheLinkedProgramAndDeletesNothing)
{
    kv3test::TempFolder folder;
    const auto program = folder.path() / "osric" / "osr";
    kv3test::write_file(program, "#!/bin/sh\n");
    // The config holds an unrelated key, so the test can see that unlinking rewrites only the link
    // keys.
    kv3test::write_file(folder.path() / "kv3.cfg", "link_osr=" + program.string() + "\nother=1\n");
    launcher.options.write_dir = folder.path().string();
    launcher.view.screen = Screen::game_page;
    launcher.view.page.game = 4;

    // Without a linked copy UNLINK does nothing.
    press(Launcher::id_unlink);
    // The game has no linked_program yet, so the key must survive this press.
    EXPECT_EQ(sdlfe::read_cfg_key(folder.path().string(), "link_osr"), program.string());

    launcher.games[4].linked_program = program.string();
    const std::string log = press(Launcher::id_unlink);
    EXPECT_NE(log.find("kv3: launcher: games: osr: unlinked " + program.string() + "\n"), std::string::npos) << log;
    // The link key is cleared and the old path is moved to unlinked_osr, while the program file
    // stays on disk.
    EXPECT_EQ(sdlfe::read_cfg_key(folder.path().string(), "link_osr"), "");
    EXPECT_EQ(sdlfe::read_cfg_key(folder.path().string(), "unlinked_osr"), program.string());
    EXPECT_EQ(sdlfe::read_cfg_key(folder.path().string(), "other"), "1");
    EXPECT_TRUE(std::filesystem::exists(program));
    EXPECT_EQ(launcher.view.status, "Unlinked. Nothing was deleted.");
    EXPECT_TRUE(launcher.view.status_good);
    EXPECT_EQ(launcher.view.screen, Screen::game_page);
}

TEST_F(Dispatcher, UnlinkThatCannotBeWrittenSaysSo)
{
    kv3test::TempFolder folder;
    // A file where the write folder should be: kv3.cfg cannot be written.
    kv3test::write_file(folder.path() / "file", "x");
    // The write folder is a regular file, so kv3.cfg cannot be written under it.
    launcher.options.write_dir = (folder.path() / "file").string();
    launcher.view.screen = Screen::game_page;
    launcher.view.page.game = 4;
    launcher.games[4].linked_program = "/games/osr";
    const std::string log = press(Launcher::id_unlink);
    EXPECT_NE(log.find("kv3: launcher: games: osr: not unlinked"), std::string::npos) << log;
    EXPECT_FALSE(launcher.view.status_good);
    // rfind from position 0 checks only that the status begins with this prefix.
    EXPECT_EQ(launcher.view.status.rfind("Could not unlink: ", 0), 0u) << launcher.view.status;
}

// Each press that would start a job while one waits changes nothing, and the
// waiting job still ends with its own result.
TEST_F(Dispatcher, AJobLeadingPressWhileAJobRunsIsRefused)
{
    // Game 4 gets an original source and the catalog is published, so has_original_sources holds
    // and the download press would reach the job check.
    upgrades::update::Catalog catalog = upgrades::update::this_run_catalog();
    catalog.games[4].original.push_back({"http://127.0.0.1/osr.zip", std::string(64, 'a'), "osr.zip", "", 1, ""});
    upgrades::update::publish_run_games(catalog);
    launcher.checks.set_status_answered(4, true);
    // The answered status with setup 1 leaves the job as the only reason for the presses to be
    // refused.
    launcher.games[4].status.setup = 1;
    ASSERT_TRUE(launcher.queries.has_original_sources(4));

    std::atomic<bool> go{false};
    sdlfe::Work* job = sdlfe::new_work();
    // The job spins until go is set, so it is still running for every refusal below.
    job->start("WAITING", [&go](const sdlfe::Work::Report&) {
        while (!go) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sdlfe::own::Result result;
        result.ok = true;
        result.message = "its own result";
        return result;
    });
    // Installs the waiting job as the launcher's current job.
    launcher.jobs.testing_work() = job;

    struct Refusal {
        std::function<void(Launcher&)> state;
        int id;
        const char* what;
    };
    // Points the find screen at game 4 and clears its originals problem, so the presses made there
    // would otherwise start a job.
    const auto find_screen = [](Launcher& l) {
        l.view.screen = Screen::find;
        l.actions.kept.files_game = 4;
        l.games[4].originals_problem = "";
    };
    const Refusal refusals[] = {
        {find_screen, Launcher::id_find_game, "FIND THE GAME"},
        {find_screen, Launcher::id_install_found, "INSTALL"},
        {nullptr, Launcher::id_move, "MOVE"},
        {nullptr, Launcher::id_remove_old_copy, "REMOVE THE OLD COPY"},
        {nullptr, Launcher::id_update_go, "UPDATE"},
        {nullptr, Launcher::id_game_files_base + 4, "GET GAME FILES"},
        {find_screen, Launcher::id_download_originals, "DOWNLOAD THE GAME FILES"},
    };
    // Each refusal starts from the main screen with the status "kept" and original_tried set, and
    // after the press all of these must be unchanged, the same job must still be current, not
    // cancelled, and originals_on_card must stay false.
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.id);
        launcher.view.screen = Screen::main;
        if (r.state) {
            r.state(launcher);
        }
        launcher.games[4].original_tried = true;
        launcher.view.status = "kept";
        const Screen before = launcher.view.screen;
        const std::string log = press(r.id);
        EXPECT_NE(log.find(std::string("kv3: launcher: job: ") + r.what + " not started: a job runs\n"),
                  std::string::npos)
            << log;
        EXPECT_EQ(launcher.jobs.work(), job);
        EXPECT_FALSE(job->cancel);
        EXPECT_EQ(launcher.view.screen, before);
        EXPECT_EQ(launcher.view.status, "kept");
        EXPECT_TRUE(launcher.games[4].original_tried);
        EXPECT_FALSE(launcher.actions.kept.originals_on_card);
    }
    // Only now is the job let go. The join comes before done and result are read, so the job
    // thread's writes are all seen.
    go = true;
    job->thread.join();
    EXPECT_TRUE(job->done);
    EXPECT_TRUE(job->result.ok);
    EXPECT_EQ(job->result.message, "its own result");
}

} // namespace
