#include "screens/jobs/waiting_work.h"

#include "tests/screens/screen_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sdlfe::Launcher;
using WaitingWork = screentest::ScreenTest;

// A stand-in for a started game's process: the loop only tests the slot.
SDL_Process* const started = reinterpret_cast<SDL_Process*>(0x1);

TEST_F(WaitingWork, AnUpdateWaitsUntilItsGameHasClosed)
{
    launcher.games[3].update_when_closed = true;
    launcher.games[5].update_when_closed = true;
    launcher.running.testing_slot(5).process = started;
    sdlfe::start_waiting_work(launcher);
    EXPECT_FALSE(launcher.games[3].update_when_closed);
    EXPECT_TRUE(launcher.games[5].update_when_closed) << "its game still runs";
    launcher.running.testing_slot(5) = sdlfe::RunningGame{};
}

TEST_F(WaitingWork, AnInstallWaitsUntilEveryGameItNeedsIsKnown)
{
    // kv1 needs kv3 and qm.
    struct Case {
        const char* what;
        bool kv3_known;  // a program, or a release verdict
        bool qm_known;
        Launcher::ScreenKind screen;
        bool waits;
    };
    using S = Launcher::ScreenKind;
    const Case cases[] = {
        {"neither is known", false, false, S::main, true},
        {"qm is not known", true, false, S::main, true},
        {"both are known", true, true, S::main, false},
        {"both known, another screen", true, true, S::data, true},
    };
    for (const Case& c : cases) {
        launcher.actions.kept.needs_waiting = sdlfe::NeedsWaiting{2, true};
        launcher.games[0].program = c.kv3_known ? "/games/kv3/kv3" : "";
        launcher.games[1].check.state = c.qm_known ? 2 : 0;
        launcher.view.screen = c.screen;
        sdlfe::start_waiting_work(launcher);
        EXPECT_EQ(launcher.actions.kept.needs_waiting.game, c.waits ? 2 : -1) << c.what;
    }
}

TEST_F(WaitingWork, MissingOriginalFilesAreFetchedWithoutAPressOnceARun)
{
    // osr (4) and vdr (6) have sources of their original files.
    upgrades::update::Catalog catalog = upgrades::update::this_run_catalog();
    catalog.games[4].original.push_back({"http://127.0.0.1/osr.zip", "", "osr.zip", "", 1, ""});
    catalog.games[6].original.push_back({"http://127.0.0.1/vdr.zip", "", "vdr.zip", "", 1, ""});
    upgrades::update::publish_run_games(catalog);
    for (const std::size_t game : {4u, 6u}) {
        launcher.games[game].program = "/games/program";
        launcher.checks.set_status_answered(game, true);
        launcher.games[game].status = screentest::status_of(0);
        launcher.games[game].status.setup = 1;
    }
    launcher.games[6].status.files_state = 1;  // ready: nothing to fetch

    {
        // A hidden window fetches only when asked to.
        ::testing::internal::CaptureStdout();
        sdlfe::start_waiting_work(launcher);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_FALSE(launcher.games[4].original_tried);
    }
    launcher.options.script.auto_original = true;
    ::testing::internal::CaptureStdout();
    sdlfe::start_waiting_work(launcher);
    sdlfe::start_waiting_work(launcher);
    // The fetch could not start (its program is not there to say whether it
    // has its files): the game is marked tried and not taken again.
    const std::string log = ::testing::internal::GetCapturedStdout();
    const std::string pressed = "kv3: launcher: original: osr: its game files are missing: fetched without a press\n";
    EXPECT_EQ(log.find(pressed), 0u) << log;
    EXPECT_EQ(log.find(pressed, 1), std::string::npos) << log;
    EXPECT_NE(log.find("kv3: launcher: original: osr: not fetched: its status did not answer"), std::string::npos)
        << log;
    EXPECT_TRUE(launcher.games[4].original_tried);
    EXPECT_FALSE(launcher.games[6].original_tried);
    EXPECT_FALSE(launcher.script.fetched_without_press);
}

} // namespace
