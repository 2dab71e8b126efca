/*
 * Tests the step that looks after the background catalog fetch: which condition first makes a
 * newer catalog wait, that a wait is logged once and taken back on the main screen, that a fetch
 * finding nothing leaves nothing waiting, how the next fetch time comes from KV3_CATALOG_EVERY_S,
 * and that a fetch runs on its own thread that the step joins. Most tests set the checks' private
 * flags through BackgroundChecks::TestSeam instead of starting a real fetch. Then they call
 * catalog_step or catalog_waits_for on the fixture's launcher and read the result back through the
 * public accessors.
 */
#include "screens/checks/catalog_step.h"

#include "tests/screens/screen_fixture.h"
#include "tests/screens/checks/checks_test_seam.h"
#include "screens/jobs/work.h"
#include "tests/support/env_var.h"
#include "tests/support/temp_folder.h"

#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using sdlfe::BackgroundChecks;
using sdlfe::Launcher;
using CatalogStep = screentest::ScreenTest;

// The cases are ordered so that each one also meets later conditions. The job case also has a
// games check and a non-main screen, yet expects the busy reason, so a running job ranks above the
// release check and another screen. An UPDATE ALL in state 3 counts as busy with a row in state 1,
// but not with a row in state 3. An empty reason means nothing holds.
TEST_F(CatalogStep, ANewerCatalogWaitsForTheFirstReasonThatHolds)
{
    struct Case {
        const char* what;
        bool job;
        int update_all_state;
        int row_state;  // -1 for no row
        bool games_check;
        Launcher::ScreenKind screen;
        const char* reason;
    };
    using S = Launcher::ScreenKind;
    const char* const busy = "an install, an update or a setup is running";
    const Case cases[] = {
        {"a job", true, 0, -1, true, S::data, busy},
        {"UPDATE ALL running", false, 2, -1, false, S::main, busy},
        {"UPDATE ALL with a game queued", false, 3, 1, false, S::main, busy},
        {"the release check", false, 3, 3, true, S::data, "the games' releases are being asked"},
        {"another screen", false, 0, -1, false, S::game_page, "another screen is open"},
        {"nothing", false, 1, 0, false, S::main, ""},
    };
    for (const Case& c : cases) {
        // Every pass sets all five inputs, so no case inherits state from the one before.
        launcher.jobs.testing_work() = c.job ? sdlfe::new_work() : nullptr;
        launcher.view.update_all.state = c.update_all_state;
        launcher.view.update_all.rows.clear();
        if (c.row_state >= 0) {
            launcher.view.update_all.rows.push_back(Launcher::UpdateAllRow{});
            launcher.view.update_all.rows.back().state = c.row_state;
        }
        BackgroundChecks::TestSeam::games_check(launcher.checks) =
            c.games_check ? std::make_unique<BackgroundChecks::GamesCheck>() : nullptr;
        launcher.view.screen = c.screen;
        EXPECT_EQ(sdlfe::catalog_waits_for(launcher), c.reason) << c.what;
        // This frees the work made by new_work and clears the pointer, so no freed job is left for
        // the next case or for the fixture.
        sdlfe::delete_work(launcher.jobs.work());
        launcher.jobs.testing_work() = nullptr;
    }
}

TEST_F(CatalogStep, AWaitingCatalogIsLoggedOnceAndTakenBackOnTheMainScreen)
{
    // These flags look like a fetch thread that has finished and found a newer catalog, without a
    // thread being started.
    BackgroundChecks::TestSeam::catalog_fetch_running(launcher.checks) = true;
    BackgroundChecks::TestSeam::catalog_fetch_done(launcher.checks) = true;
    BackgroundChecks::TestSeam::catalog_fetch_newer(launcher.checks) = true;
    launcher.view.screen = Launcher::ScreenKind::data;
    ::testing::internal::CaptureStdout();
    // The second step must print nothing more, because the captured output is expected to hold
    // exactly one line.
    sdlfe::catalog_step(launcher);
    sdlfe::catalog_step(launcher);
    const std::string while_open = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(launcher.checks.catalog_fetch_running());
    EXPECT_TRUE(launcher.checks.catalog_waits());
    EXPECT_EQ(while_open, "kv3: launcher: catalog: a newer one waits: another screen is open\n");

    // Once the main screen shows, the step takes the waiting catalog silently and clears both the
    // wait and its reason.
    launcher.view.screen = Launcher::ScreenKind::main;
    ::testing::internal::CaptureStdout();
    sdlfe::catalog_step(launcher);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(launcher.checks.catalog_waits());
    EXPECT_EQ(launcher.checks.catalog_wait_reason(), "");
}

TEST_F(CatalogStep, AFetchThatFoundNothingNewerLeavesNothingWaiting)
{
    BackgroundChecks::TestSeam::catalog_fetch_running(launcher.checks) = true;
    BackgroundChecks::TestSeam::catalog_fetch_done(launcher.checks) = true;
    // The fetch is done but found nothing newer, so there is nothing to hold back.
    BackgroundChecks::TestSeam::catalog_fetch_newer(launcher.checks) = false;
    sdlfe::catalog_step(launcher);
    EXPECT_FALSE(launcher.checks.catalog_fetch_running());
    EXPECT_FALSE(launcher.checks.catalog_waits());
}

TEST_F(CatalogStep, ADueFetchThatCannotStartIsArmedAgainNotRetriedEveryPass)
{
    kv3test::EnvVar every("KV3_CATALOG_EVERY_S", std::string("5"));
    // Two milliseconds make sure the ticks are past 1, so the fetch set for tick 1 is already due.
    SDL_Delay(2);
    launcher.checks.set_next_catalog_fetch(1);  // due: the clock is past it
    ASSERT_GE(SDL_GetTicks(), 1u);
    sdlfe::catalog_step(launcher);
    EXPECT_FALSE(launcher.checks.catalog_fetch_running());
    // With a 5 s interval, the fetch is armed at least 5000 ms after the step. Checking against
    // 4000 leaves slack for the ticks that pass before this line.
    EXPECT_GE(launcher.checks.next_catalog_fetch(), SDL_GetTicks() + 4000);
}

TEST_F(CatalogStep, NextFetchTimeFromTheVariableElseTheSetting)
{
    {
        kv3test::EnvVar every("KV3_CATALOG_EVERY_S", std::string("7"));
        const std::uint64_t now = SDL_GetTicks();
        const std::uint64_t next = sdlfe::next_catalog_fetch_time();
        // The bounds take the ticks from before and after the call, so the 7000 ms interval is
        // checked without a race.
        EXPECT_GE(next, now + 7000);
        EXPECT_LE(next, SDL_GetTicks() + 7000);
    }
    // Too many seconds to count in milliseconds: as good as never, not soon.
    for (const char* huge : {"18446744073709552", "99999999999999999999"}) {
        // 18446744073709552 × 1000 is past UINT64_MAX (18446744073709551615), and the second value
        // does not fit in 64 bits at all. Both must saturate rather than wrap.
        kv3test::EnvVar every("KV3_CATALOG_EVERY_S", std::string(huge));
        EXPECT_EQ(sdlfe::next_catalog_fetch_time(), UINT64_MAX) << huge;
    }
    // A zero, a negative or a non-numeric value is ignored, and the setting is used instead.
    for (const char* ignored : {"0", "-3", "soon"}) {
        kv3test::EnvVar every("KV3_CATALOG_EVERY_S", std::string(ignored));
        // The setting's default of hours, far more than the variable's seconds.
        EXPECT_GT(sdlfe::next_catalog_fetch_time(), SDL_GetTicks() + 3600u * 1000u) << ignored;
    }
}

TEST_F(CatalogStep, AFetchRunsOnItsOwnThreadOnlyWithACacheAndIsJoinedByTheStep)
{
    kv3test::TempFolder temp;
    // A file URL to a missing file lets the fetch end quickly, finding nothing and using no
    // network.
    kv3test::EnvVar url("KV3_CATALOG_URL", "file://" + (temp.path() / "none/games.json").string());
    launcher.checks.start_catalog_fetch("the start", launcher.catalog_store, launcher.check_run);
    EXPECT_FALSE(launcher.checks.catalog_fetch_running());  // no write folder, no cache

    // Once a write folder is given, the cache has somewhere to live, so the fetch may start.
    launcher.catalog_store.write_dir = temp.path().string();
    launcher.checks.start_catalog_fetch("the start", launcher.catalog_store, launcher.check_run);
    ASSERT_TRUE(launcher.checks.catalog_fetch_running());
    // Starting a fetch also arms the next one about 5 s ahead.
    EXPECT_GE(launcher.checks.next_catalog_fetch(), SDL_GetTicks() + 4000);
    // one at a time: nothing happens
    launcher.checks.start_catalog_fetch("CHECK FOR UPDATES", launcher.catalog_store, launcher.check_run);
    // This polls for up to 500 × 10 ms = 5 s for the thread to mark itself done.
    for (int i = 0; i < 500 && !BackgroundChecks::TestSeam::catalog_fetch_done(launcher.checks).load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(BackgroundChecks::TestSeam::catalog_fetch_done(launcher.checks).load());
    sdlfe::catalog_step(launcher);
    EXPECT_FALSE(launcher.checks.catalog_fetch_running());
    // The step joined the finished thread, so its handle no longer holds a joinable thread.
    EXPECT_FALSE(BackgroundChecks::TestSeam::catalog_fetch_thread(launcher.checks).joinable());
    // The missing file yields nothing newer, so nothing waits.
    EXPECT_FALSE(launcher.checks.catalog_waits());
}

} // namespace
