// Status asks of the launcher with copies of the test game as the programs:
// the start-up batch, later asks on their own threads and what a pass does
// with their answers.
#include "tests/screens/screen_fixture.h"
#include "tests/screens/checks/checks_test_seam.h"

#include "games/programs/status_seconds.h"
#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using sdlfe::BackgroundChecks;
using sdlfe::Launcher;
using Clock = std::chrono::steady_clock;

// This is the status answer each script ends with: files ready at /orig with setup 1, which tests
// later read back as files_where.
const std::string ready = "status {\"files\": {\"state\": \"ready\", \"where\": \"/orig\"}, \"setup\": 1}\n";

class StatusAsks : public screentest::ScreenTest {
protected:
    // A copy of the test game for the game, with our version stamp, that
    // answers its status with `script`.
    std::string game_program(int game, const std::string& name, const std::string& script)
    {
        // make_test_game writes a program that runs the script after "ask status", stamped v1.0.3.
        // That stamp is what lets the launcher ask it, as AProgramWithoutOurStampIsNotAsked shows.
        const fs::path program = temp.path() / name / "program";
        kv3test::make_test_game(program, "ask status\n" + script, "v1.0.3");
        launcher.games[static_cast<std::size_t>(game)].program = program.string();
        return program.string();
    }

    void wait_for_later_asks()
    {
        // Polls every 5 ms for at most 20 seconds and returns either way, so a stuck ask fails the
        // checks that follow instead of hanging the run.
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (launcher.status_asks.later_asks_pending() && Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    kv3test::TempFolder temp;
    // Both variables are unset for every test, so the caller's environment cannot change ask times
    // or movies_pending.
    kv3test::EnvVar seconds{"KV3_STATUS_SECONDS", std::nullopt};
    kv3test::EnvVar no_import{"KV3_NO_IMPORT", std::nullopt};
};

TEST(StatusSeconds, TheVariableCountsOnlyAboveZero)
{
    // Each pair is the variable's value and the seconds expected with a default of 10. Unset,
    // zero, negative, non-numeric and empty values fall back to the default; "15s" reads as 15; a
    // value beyond int's range is clamped to 2147483647.
    const std::pair<std::optional<std::string>, int> cases[] = {
        {std::nullopt, 10}, {"0", 10},  {"-5", 10},  {"abc", 10},
        {"", 10},           {"15", 15}, {"15s", 15}, {"99999999999", 2147483647},
    };
    for (const auto& [value, want] : cases) {
        kv3test::EnvVar set("KV3_STATUS_SECONDS", value);
        EXPECT_EQ(sdlfe::games::status_seconds(10), want) << value.value_or("(unset)");
        // Both kinds of asks: the later one's setting is 30.
        EXPECT_EQ(sdlfe::games::status_seconds(30), want == 10 ? 30 : want) << value.value_or("(unset)");
    }
}

TEST_F(StatusAsks, SixSlowGamesAreAskedAtOnceAndKv1AfterTheBatch)
{
    // Each game says it started, then answers only once the test lets them
    // all go, which it does when the five of the batch have started: asked
    // one by one, the first would wait until its time ran out.
    std::string programs[6];
    for (int game = 0; game < 6; ++game) {
        // Each script creates started<n> and then waits for a file named go. Its ../ paths land in
        // the temporary folder, which is where started() and the go write look.
        programs[game] = game_program(game, "game" + std::to_string(game),
                                      "touch ../started" + std::to_string(game) + "\nawait ../go go\n" + ready);
    }
    const auto started = [&](int game) { return fs::exists(temp.path() / ("started" + std::to_string(game))); };
    const auto batch_started = [&] {
        return started(0) && started(1) && started(3) && started(4) && started(5);
    };
    // Parallel asks are on only while the six refreshes are made. Games 0, 1, 3, 4 and 5 form the
    // batch, and game 2 is left out.
    launcher.checks.set_asks_in_parallel(true);
    for (int game = 0; game < 6; ++game) {
        launcher.status_asks.kit_refresh(game);
    }
    launcher.checks.set_asks_in_parallel(false);
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (!batch_started() && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(batch_started());
    EXPECT_FALSE(started(2)) << "kv1 is asked after the batch";
    // Writing go lets every waiting program answer, and joining the status threads makes their
    // answers ready to read.
    kv3test::write_file(temp.path() / "go", "go\n");
    for (std::thread& thread : launcher.checks.status_threads()) {
        if (thread.joinable()) {
            thread.join();
        }
    }
    for (int game = 0; game < 6; ++game) {
        const auto i = static_cast<std::size_t>(game);
        // Every batch game answered from /orig and each program ran once, while game 2 was never
        // run.
        EXPECT_EQ(BackgroundChecks::TestSeam::thread_answer(launcher.checks, i).ok, game != 2) << game;
        EXPECT_EQ(BackgroundChecks::TestSeam::thread_answer(launcher.checks, i).status.files_where,
                  game != 2 ? "/orig" : "")
            << game;
        EXPECT_EQ(kv3test::test_game_calls(programs[game]).size(), game != 2 ? 1u : 0u) << game;
    }
    // Game 2 is then asked on its own later thread. take_later_asks applies the answer, and its
    // files_where becomes installs.kv1_game_folder.
    EXPECT_TRUE(launcher.status_asks.ask_later(2));
    wait_for_later_asks();
    launcher.status_asks.take_later_asks(false);
    EXPECT_TRUE(launcher.checks.status_answered(2));
    EXPECT_EQ(kv3test::test_game_calls(programs[2]).size(), 1u);
    // kv1 uses the folder its status names.
    EXPECT_EQ(launcher.installs.kv1_game_folder, "/orig");
}

TEST_F(StatusAsks, ARefreshWithoutAProgramKeepsTheOldStatus)
{
    launcher.games[3].status.files_where = "/old";
    launcher.checks.set_status_answered(3, true);
    launcher.games[3].status_reason = "old reason";
    // Without a program, the refresh drops the answered flag and the reason but leaves the old
    // status fields in place.
    launcher.status_asks.kit_refresh(3);
    EXPECT_FALSE(launcher.checks.status_answered(3));
    EXPECT_EQ(launcher.games[3].status_reason, "");
    EXPECT_EQ(launcher.games[3].status.files_where, "/old");
}

TEST_F(StatusAsks, AProgramWithoutOurStampIsNotAsked)
{
    const fs::path program = temp.path() / "plain" / "kv3";
    kv3test::make_test_game(program, "ask status\n" + ready);
    launcher.games[0].program = program.string();
    launcher.status_asks.kit_refresh(0);
    EXPECT_FALSE(launcher.checks.status_answered(0));
    EXPECT_EQ(launcher.games[0].status_reason, "not asked: its program file carries no version of ours");
    EXPECT_TRUE(kv3test::test_game_calls(program).empty());
}

TEST_F(StatusAsks, ARefreshDuringALaterAskChangesNothing)
{
    const std::string program = game_program(3, "kv1r", "sleep 300\n" + ready);
    EXPECT_TRUE(launcher.status_asks.ask_later(3));
    // A refresh while a later ask for the game is running changes nothing. The single ask runs
    // once, its answer is taken, and no later ask is left afterwards.
    launcher.checks.set_status_answered(3, true);
    launcher.status_asks.kit_refresh(3);
    EXPECT_TRUE(launcher.checks.status_answered(3));
    wait_for_later_asks();
    EXPECT_EQ(kv3test::test_game_calls(program).size(), 1u);
    launcher.status_asks.take_later_asks(false);
    EXPECT_TRUE(launcher.checks.status_answered(3));
    EXPECT_EQ(launcher.games[3].status.files_where, "/orig");
    EXPECT_EQ(launcher.checks.later_ask(3), nullptr);
}

TEST_F(StatusAsks, AProgramChangedDuringItsLaterAskIsAskedAgain)
{
    const std::string first = game_program(4, "first", "sleep 200\n" + ready);
    // Press 77 and the setup offer travel with the ask. The program is swapped for a second one
    // before the first one answers.
    EXPECT_TRUE(launcher.status_asks.ask_later(4, 77, true));
    const std::string second =
        game_program(4, "second", "status {\"files\": {\"state\": \"ready\", \"where\": \"/second\"}, \"setup\": 1}\n");
    wait_for_later_asks();
    launcher.status_asks.take_later_asks(false);
    // The first answer is dropped; the second program is asked, keeping the
    // press and the offer.
    EXPECT_NE(launcher.checks.later_ask(4), nullptr);
    EXPECT_EQ(launcher.checks.pending_press(4), 77);
    EXPECT_TRUE(launcher.checks.offer_setup(4));
    EXPECT_FALSE(launcher.checks.status_answered(4));
    wait_for_later_asks();
    launcher.status_asks.take_later_asks(false);
    EXPECT_TRUE(launcher.checks.status_answered(4));
    EXPECT_EQ(launcher.games[4].status.files_where, "/second");
    EXPECT_EQ(kv3test::test_game_calls(first).size(), 1u);
    EXPECT_EQ(kv3test::test_game_calls(second).size(), 1u);
}

TEST_F(StatusAsks, AFailedLaterAskWithPlayPendingOffersTheSetup)
{
    struct Case {
        int press;
        Launcher::ScreenKind screen;
        bool offered;  // the game's setup was opened instead of its start
    };
    // Only a play press from the catalog on the main screen opens the find screen for game 4, with
    // no status text. A page press or the notes screen keeps the screen and reports that Osric did
    // not answer. Every case clears the pending press and the offer.
    const Case cases[] = {
        {Launcher::id_play_catalog_base + 4, Launcher::ScreenKind::main, true},
        {Launcher::id_page_base + 4, Launcher::ScreenKind::main, false},
        {Launcher::id_play_catalog_base + 4, Launcher::ScreenKind::notes, false},
    };
    for (const Case& c : cases) {
        // Its status fails; its setup still describes its game files.
        game_program(4, "failing",
                     "line not a status\nexit 1\nask setup describe\nsetup {\"done\": true, \"ok\": true}\n");
        launcher.view.screen = c.screen;
        launcher.actions.kept.files_game = -1;
        launcher.view.status.clear();
        EXPECT_TRUE(launcher.status_asks.ask_later(4, c.press, true));
        wait_for_later_asks();
        launcher.status_asks.take_later_asks(true);
        EXPECT_FALSE(launcher.checks.status_answered(4));
        EXPECT_EQ(launcher.checks.pending_press(4), 0);
        EXPECT_FALSE(launcher.checks.offer_setup(4));
        EXPECT_EQ(launcher.actions.kept.files_game, c.offered ? 4 : -1) << c.press;
        EXPECT_EQ(launcher.view.screen, c.offered ? Launcher::ScreenKind::find : c.screen) << c.press;
        // The find screen that opens says nothing of the failed ask.
        EXPECT_EQ(launcher.view.status, c.offered ? "" : "Osric did not answer the launcher (see kv3launcher.log).")
            << c.press;
    }
}

TEST_F(StatusAsks, TheMoviesWaitOnlyForACoveredMainGame)
{
    game_program(0, "kv3",
                 "status {\"files\": {\"state\": \"ready\", \"where\": \"" + temp.path().string() +
                     "\"}, \"setup\": 1, \"first_run\": {\"pending\": [\"movies\"]}}\n");
    // movies_pending turns true only after the status listing movies in first_run is read and
    // find_kv3_install finds the main game. The no_import option or KV3_NO_IMPORT=1 turns it off.
    EXPECT_FALSE(launcher.status_asks.movies_pending());
    launcher.status_asks.kit_refresh(0);
    launcher.finder.find_kv3_install();
    EXPECT_TRUE(launcher.installs.kv3_install.found);
    EXPECT_TRUE(launcher.status_asks.movies_pending());
    launcher.options.no_import = true;
    EXPECT_FALSE(launcher.status_asks.movies_pending());
    launcher.options.no_import = false;
    kv3test::EnvVar set("KV3_NO_IMPORT", "1");
    EXPECT_FALSE(launcher.status_asks.movies_pending());
}

// The ask would hang for good and its time is five minutes: the launcher ends
// without waiting for it.
TEST(LaterAskLife, ALauncherEndsWithoutWaitingForAHangingLaterAsk)
{
    // This is a plain TEST, so publish_games is called here before a Launcher is built.
    screentest::publish_games();
    kv3test::EnvVar seconds("KV3_STATUS_SECONDS", "300");
    kv3test::TempFolder temp;
    const fs::path program = temp.path() / "kv3";
    kv3test::make_test_game(program, "ask status\nhang\n", "v1.0.3");
    // The launcher is held in a unique_ptr so that reset() below times its destruction alone.
    auto launcher = std::make_unique<Launcher>(sdlfe::LauncherOptions{});
    launcher->games[0].program = program.string();
    ASSERT_TRUE(launcher->status_asks.ask_later(0));
    // The pause lets the later ask reach its hanging program before the launcher is destroyed.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = Clock::now();
    launcher.reset();
    // The 60-second bound sits well under the 300-second ask time, so only a destructor that
    // waited for the ask would exceed it.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(60)) << "only a launcher that waited takes this long";
}

} // namespace
