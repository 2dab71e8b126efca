/*
 * Tests jobs that the launcher hands to a game's own program: served work such as a look or a
 * first run, installing a found copy, the kit look and search, the game-files description that
 * opens the find screen, and status checks. Each test writes a scripted program with
 * make_test_game into a game slot. After the job, it reads back through test_game_calls the
 * arguments that program was started with. The fixture points both write folders into a temporary
 * folder. TearDown frees any work the launcher still holds and resets settings, so no job or
 * setting reaches the next test.
 */
#include "tests/screens/screen_fixture.h"

#include "startup/settings.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL3/SDL_timer.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sdlfe::Launcher;
using Strings = std::vector<std::string>;
using Screen = Launcher::ScreenKind;
using ::testing::HasSubstr;

class ServedWork : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        // The write folders are built under this path, so an empty one would scatter them relative
        // to the working directory.
        ASSERT_FALSE(temp.path().empty());
        launcher.options.write_dir = at("write");
        launcher.options.qm_write_dir = at("qm-write");
    }
    void TearDown() override
    {
        sdlfe::delete_work(launcher.jobs.work());
        launcher.jobs.testing_work() = nullptr;
        sdlfe::own::reset_settings();
    }

    std::string at(const std::string& relative) const { return (temp.path() / relative).string(); }

    // Writes the scripted program at a path under the temporary folder, sets it as the slot's
    // program, and returns the full path for comparing call arguments.
    std::string game(std::size_t slot, const std::string& name, const std::string& script)
    {
        kv3test::make_test_game(at(name), script);
        launcher.games[slot].program = at(name);
        return at(name);
    }

    void wait_for_job()
    {
        // Polls every 5 ms for up to 3000 rounds, about 15 seconds, and stops early if there is no
        // work or it is done. The asserts afterwards turn a timeout into a failure instead of a
        // read of an unfinished result.
        for (int i = 0; i < 3000 && launcher.jobs.work() != nullptr && !launcher.jobs.work()->done.load(); ++i) {
            SDL_Delay(5);
        }
        ASSERT_NE(launcher.jobs.work(), nullptr);
        ASSERT_TRUE(launcher.jobs.work()->done.load());
    }

    kv3test::TempFolder temp;
};

TEST_F(ServedWork, TheSelectedExpansionsProgramServesWithItsWriteFolderLast)
{
    const std::string kv3 = game(0, "bin/kv3", "ask setup look\nsetup {\"done\": true, \"ok\": true}\n");
    const std::string qm =
        game(1, "bin/qm", "ask setup look\nsetup {\"done\": true, \"ok\": true, \"words\": \"Found.\"}\n");
    launcher.selected_game = 1;
    testing::internal::CaptureStdout();
    // Selector -1 takes the selected game, slot 1, so its program serves the work with that game's
    // own write folder.
    launcher.job_ends.served_work(Launcher::job_look, "LOOKING AT YOUR GAME", {"--look", "/media/disc"}, -1);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_THAT(log, HasSubstr("kv3: launcher: games: qm: --setup --look\n"));
    EXPECT_EQ(launcher.view.screen, Screen::work);
    EXPECT_TRUE(launcher.jobs.served_pending());
    EXPECT_EQ(launcher.jobs.served_game(), 1);
    ASSERT_NE(launcher.jobs.work(), nullptr);
    EXPECT_EQ(launcher.jobs.work()->kind, Launcher::job_look);
    wait_for_job();
    const std::vector<kv3test::GameCall> calls = kv3test::test_game_calls(qm);
    ASSERT_EQ(calls.size(), 1u);
    // The arguments come in this order: the program, --setup, the caller's arguments, and last
    // --write-dir with the serving game's folder.
    EXPECT_EQ(calls[0].args, (Strings{qm, "--setup", "--look", "/media/disc", "--write-dir", at("qm-write")}));
    EXPECT_TRUE(kv3test::test_game_calls(kv3).empty());
    {
        // result is written by the job's thread, so it is read under the work's mutex.
        std::lock_guard<std::mutex> hold(launcher.jobs.work()->mutex);
        EXPECT_TRUE(launcher.jobs.work()->result.ok);
        EXPECT_EQ(launcher.jobs.work()->result.message, "Found.");  // a look shows the answer's words
    }

    // Any other selector is the main game, whatever is selected.
    sdlfe::delete_work(launcher.jobs.work());
    launcher.jobs.testing_work() = nullptr;
    launcher.job_ends.served_work(Launcher::job_first_run, "CONVERTING THE MOVIES", {"--first-run", "movies"}, 0);
    EXPECT_EQ(launcher.jobs.served_game(), 0);
}

TEST_F(ServedWork, InstallOnTheFoundConfirmIsServedByTheSelectedGamesProgram)
{
    const std::string kv3 = game(0, "bin/kv3", "ask setup install\nsetup {\"done\": true, \"ok\": true}\n");
    // An answered status with setup 1 and a found location are the state the install-found action
    // reads.
    launcher.checks.set_status_answered(0, true);
    launcher.games[0].status.setup = 1;
    launcher.jobs.set_found_where("/media/disc");

    // A place that cannot become the game's folder: nothing starts.
    kv3test::write_file(at("a-file"), "in the way\n");
    // A regular file sits at the place path, so it cannot become a folder; no work starts and the
    // status reports the failure.
    launcher.main_place_folder = at("a-file");
    launcher.actions.activate(Launcher::id_install_found);
    EXPECT_EQ(launcher.jobs.work(), nullptr);
    EXPECT_THAT(launcher.view.status, HasSubstr("Nothing was copied: "));
    EXPECT_FALSE(launcher.view.status_good);

    launcher.main_place_folder = at("place");
    launcher.actions.activate(Launcher::id_install_found);
    ASSERT_NE(launcher.jobs.work(), nullptr);
    EXPECT_EQ(launcher.jobs.work()->kind, Launcher::job_install_found);
    EXPECT_EQ(launcher.jobs.work()->title, "INSTALLING KORVATH 3");
    wait_for_job();
    // The found copy's path follows --install, the chosen place follows --folder, and the main
    // game's write folder comes last.
    EXPECT_EQ(kv3test::test_game_calls(kv3).at(0).args,
              (Strings{kv3, "--setup", "--install", "/media/disc", "--folder", at("place"), "--write-dir",
                       at("write")}));
}

TEST_F(ServedWork, NoServedWorkOrLookStartsWhileAJobExists)
{
    game(0, "bin/kv3", "");
    game(4, "bin/osr", "");
    // new_job plus start leaves a running job. Both served_work and kit_look must then refuse, log
    // "not started: a job runs", keep the same work and set no kit_found.
    sdlfe::Work& job = launcher.jobs.new_job(Launcher::job_uninstall);
    job.start("A JOB", [](const sdlfe::Work::Report&) { return sdlfe::own::Result{}; });
    sdlfe::Work* const running = launcher.jobs.work();
    // files_game chooses which game's program the kit look is served by.
    launcher.actions.kept.files_game = 4;
    testing::internal::CaptureStdout();
    launcher.job_ends.served_work(Launcher::job_first_run, "CONVERTING THE MOVIES", {"--first-run", "movies"}, 0);
    launcher.job_ends.kit_look("/media/disc");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(launcher.jobs.work(), running);
    EXPECT_FALSE(launcher.jobs.served_pending());
    EXPECT_EQ(launcher.jobs.kit_found(), nullptr);
    EXPECT_THAT(log, HasSubstr("kv3: launcher: job: CONVERTING THE MOVIES not started: a job runs\n"));
    EXPECT_THAT(log, HasSubstr("kv3: launcher: job: LOOKING AT YOUR GAME not started: a job runs\n"));
}

TEST_F(ServedWork, ALookWithoutAPathSearchesAndStopsWhenTheSearchFindsNothing)
{
    // The search answers ok false, so the look that the script also answers is never asked, and
    // exactly one call is recorded.
    const std::string osr =
        game(4, "bin/osr",
             "ask setup search\nsetup {\"done\": true, \"ok\": false, \"summary\": \"Not found.\"}\n"
             "ask setup look\nsetup {\"done\": true, \"ok\": true}\n");
    launcher.actions.kept.files_game = 4;
    // An empty path makes the kit look search first.
    launcher.job_ends.kit_look("");
    EXPECT_EQ(launcher.view.screen, Screen::work);
    ASSERT_NE(launcher.jobs.work(), nullptr);
    EXPECT_EQ(launcher.jobs.work()->kind, Launcher::job_kit_look);
    EXPECT_EQ(launcher.jobs.work()->title, "LOOKING AT YOUR GAME");
    wait_for_job();
    const std::vector<kv3test::GameCall> calls = kv3test::test_game_calls(osr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].ask, "setup search");
    // The guard lives until the test body ends, so it is released before TearDown deletes the
    // work.
    std::lock_guard<std::mutex> hold(launcher.jobs.work()->mutex);
    EXPECT_FALSE(launcher.jobs.work()->result.ok);
    EXPECT_EQ(launcher.jobs.work()->result.message, "Not found.");
}

TEST_F(ServedWork, TheGameFilesDescriptionOpensTheFindScreen)
{
    const std::string osr = game(4, "bin/osr",
                                 "ask setup describe\nsetup {\"done\": true, \"ok\": true, \"find_words\": \"Osric "
                                 "needs its disk.\", \"find_sub\": \"The disk image\", \"pick_words\": \"an .adf\"}\n");
    // Each of these values is expected to change. The selection returns to 0, files_from_button is
    // cleared, the status is emptied, and the flags for playing after the files and for accepting
    // the found copy are set.
    launcher.options.script.go = true;
    launcher.selected_game = 1;
    launcher.actions.kept.files_from_button = true;
    launcher.view.status = "old words";
    testing::internal::CaptureStdout();
    launcher.job_ends.open_kit_files(4, true);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(launcher.view.screen, Screen::find);
    EXPECT_EQ(launcher.actions.kept.files_game, 4);
    EXPECT_TRUE(launcher.play_flow.play_after_files);
    EXPECT_EQ(launcher.view.find_text, "Osric needs its disk.");
    EXPECT_EQ(launcher.view.find_sub, "The disk image");
    EXPECT_EQ(launcher.view.find_pick_words, "an .adf");
    EXPECT_EQ(launcher.selected_game, 0);
    EXPECT_FALSE(launcher.actions.kept.files_from_button);
    EXPECT_EQ(launcher.view.status, "");
    EXPECT_TRUE(launcher.script.found_accept);
    EXPECT_THAT(log, HasSubstr("kv3: launcher: games: osr: its game files, on the launcher's screens\n"));
    EXPECT_EQ(kv3test::test_game_calls(osr).at(0).args, (Strings{osr, "--setup", "--describe"}));
}

TEST_F(ServedWork, ASilentDescriptionEndsOnTheMainScreenWithTheKitsWords)
{
    std::vector<std::string> lines;
    // A 3-second describe timeout together with a program that hangs makes open_kit_files return
    // only after the timeout, hence the bounds of 3 to 20 seconds.
    sdlfe::own::apply_settings_text(R"({"game_setup_describe_seconds": 3})", "test", lines);
    game(4, "bin/osr", "ask setup describe\nhang\n");
    launcher.view.screen = Screen::game_page;
    const auto begun = std::chrono::steady_clock::now();
    testing::internal::CaptureStdout();
    launcher.job_ends.open_kit_files(4, true);
    const std::string log = testing::internal::GetCapturedStdout();
    const auto took = std::chrono::steady_clock::now() - begun;
    EXPECT_GE(took, std::chrono::seconds(3));
    EXPECT_LT(took, std::chrono::seconds(20));
    // The failure names the game in the status, marks it not good and leaves the game page for the
    // main screen.
    EXPECT_EQ(launcher.view.status, "Osric: Its setup did not answer.");
    EXPECT_FALSE(launcher.view.status_good);
    EXPECT_EQ(launcher.view.screen, Screen::main);
    EXPECT_THAT(log, HasSubstr("kv3: launcher: Osric: Its setup did not answer.\n"));
}

TEST_F(ServedWork, CheckingAProgramSaysSoOrThatTheGameIsNotThere)
{
    game(4, "bin/osr", "ask status\nstatus {\"kit\": 1}\n");
    testing::internal::CaptureStdout();
    // A program that is present gives a "Checking" status and queues a later status ask.
    launcher.job_ends.check_program(4, Launcher::id_play_catalog_base + 4);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(launcher.view.status, "Checking Osric...");
    EXPECT_TRUE(launcher.view.status_good);
    EXPECT_THAT(log, HasSubstr("kv3: launcher: Checking Osric...\n"));
    EXPECT_NE(launcher.checks.later_ask(4), nullptr);
    // Waits up to 2000 rounds of 5 ms for the queued ask to finish, so it does not outlive the
    // test.
    for (int i = 0; i < 2000 && launcher.status_asks.later_asks_pending(); ++i) {
        SDL_Delay(5);
    }

    // With no program, the status says the game is not installed and no ask is queued.
    launcher.games[5].program.clear();
    launcher.job_ends.check_program(5, Launcher::id_play_catalog_base + 5);
    EXPECT_EQ(launcher.view.status, "Osric Mod is not installed here.");
    EXPECT_FALSE(launcher.view.status_good);
    EXPECT_EQ(launcher.checks.later_ask(5), nullptr);

    // Slot 2 is given slot 4's program so its check can start, with the kv1 play id passed as the
    // id.
    launcher.games[2].program = launcher.games[4].program;
    launcher.job_ends.check_program(2, Launcher::id_play_kv1);
    EXPECT_EQ(launcher.view.status, "Checking Korvath 1 Rewoven...");
    for (int i = 0; i < 2000 && launcher.status_asks.later_asks_pending(); ++i) {
        SDL_Delay(5);
    }
}

} // namespace
