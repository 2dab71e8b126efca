// The launcher's own update, pressed on the update screen and carried by
// the main loop's job steps, from the loopback server onto a fake AppImage.
#include "screens/launcher.h"
#include "tests/net/signed_release.h"
#include "tests/screens/screen_fixture.h"
#include "tests/screens/checks/checks_test_seam.h"
#include "tests/support/env_var.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kv3test::EnvVar;
using sdlfe::BackgroundChecks;
using sdlfe::Launcher;

const std::string package_name = "KV3-Rewrought-9.0.0-x86_64.AppImage";

// Puts a launcher straight onto the update screen with a signed v9.0.0 release already chosen, so
// each test only presses UPDATE and checks whether `target_` was replaced.
class LauncherUpdateRun : public kv3test::SignedReleaseTest {
protected:
    void SetUp() override
    {
        kv3test::SignedReleaseTest::SetUp();
        screentest::publish_games();
        target_ = folder() / "opt" / "Launcher.AppImage";
        // The fake AppImage starts as "old program"; the tests compare its text to tell a replaced
        // launcher from an untouched one.
        write_file(target_, "old program");
        fs::create_directories(folder() / "write");
        // Emplaced here rather than at construction because the path depends on `folder()`, which
        // exists only after the base SetUp.
        target_variable_.emplace("KV3_UPDATE_TARGET", target_.string());
        sdlfe::LauncherOptions options;
        options.write_dir = (folder() / "write").string();
        launcher_.emplace(options);
        launcher_->title_text.ui = &measurer_;
        launcher_->body_text.ui = &measurer_;
        // One shared verdict goes to both the checks and `chosen_update`, so a test that swaps
        // `chosen_update->release` changes the release the checks hold too.
        auto verdict = std::make_shared<upgrades::update::Verdict>();
        verdict->state = 0;
        verdict->release = signed_release("v9.0.0", package_name, "new program", "new program");
        BackgroundChecks::TestSeam::launcher_update(launcher_->checks) = verdict;
        launcher_->actions.kept.chosen_update = verdict;
        launcher_->view.screen = Launcher::ScreenKind::update;
    }

    void TearDown() override
    {
        // The launcher is destroyed first, so its jobs and files are gone before the base fixture
        // tears down the server and folder they use.
        launcher_.reset();
        kv3test::SignedReleaseTest::TearDown();
    }

    // Presses UPDATE, then runs the main loop's job steps until the job and
    // its meter are over; what that logged.
    std::string run()
    {
        testing::internal::CaptureStdout();
        launcher_->actions.activate(Launcher::id_update_go);
        // A made-up clock: it starts at 1000 and each pass adds 16, so the first tick is at 1016
        // and the next at 1032.
        std::uint64_t ticks = 1000;
        // At most 4000 passes of about 5 ms each, roughly 20 s, so a job that never ends stops the
        // loop and fails the test's checks instead of hanging.
        for (int i = 0; i < 4000 && (launcher_->jobs.work() != nullptr || launcher_->jobs.meter() != nullptr); ++i) {
            // Finished work is collected before the tick, so the same pass can already see the
            // meter close.
            if (launcher_->jobs.work() != nullptr && launcher_->jobs.work()->done.load()) {
                launcher_->job_ends.finish_work();
            }
            launcher_->job_ends.job_tick_at(ticks += 16);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return testing::internal::GetCapturedStdout();
    }

    // What the shared temporary folder holds besides this user's private
    // base.
    std::vector<std::string> shared_temp_leftovers() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(tmp())) {
            const std::string name = entry.path().filename().string();
            // The per-user base, named with the uid, is expected to stay; any other name is
            // something the update left behind.
            if (name != "kv3launcher-" + std::to_string(::getuid())) {
                names.push_back(name);
            }
        }
        return names;
    }

    fs::path target_;
    std::optional<EnvVar> target_variable_;
    // `KV3_UPDATE_PORTABLE` is given no value for every test here.
    EnvVar portable_{"KV3_UPDATE_PORTABLE", std::nullopt};
    screentest::FixedMeasurer measurer_;
    std::optional<Launcher> launcher_;
};

TEST_F(LauncherUpdateRun, ACancelAtTheLaunchersPartLeavesItUntouched)
{
    launcher_->options.script.cancel_at = "launcher";
    const EnvVar no_restart("KV3_UPDATE_NO_RESTART", std::string("1"));
    // Enough bytes before the stall that the download's file holds some.
    const std::string big(400'000, 'n');
    launcher_->actions.kept.chosen_update->release = signed_release("v9.0.0", package_name, big, big);
    // With 400000 bytes served and a stall after 200000, the cancel arrives mid-download, with
    // part of the package already written.
    server().set_control(R"({"/)" + package_name + R"(": {"stall_after": 200000}})");
    const std::string log = run();
    EXPECT_NE(log.find("kv3: launcher: CANCEL pressed during launcher\n"), std::string::npos) << log;
    EXPECT_EQ(read_file(target_), "old program");
    EXPECT_TRUE(launcher_->view.status_good) << launcher_->view.status;
    EXPECT_EQ(launcher_->view.screen, Launcher::ScreenKind::update);
    EXPECT_FALSE(launcher_->run_exit.quit);
    EXPECT_FALSE(fs::exists(folder() / "write" / "launcher-updated.txt"));
    // Even the partly written download must not remain in the shared temporary folder.
    EXPECT_EQ(shared_temp_leftovers(), std::vector<std::string>{});
}

TEST_F(LauncherUpdateRun, WithoutARestartItIsReplacedAndTheUpdateScreenStays)
{
    const EnvVar no_restart("KV3_UPDATE_NO_RESTART", std::string("1"));
    const std::string log = run();
    EXPECT_EQ(read_file(target_), "new program") << log;
    EXPECT_TRUE(launcher_->view.status_good) << launcher_->view.status;
    // The message still says the launcher starts again, although the no-restart variable keeps
    // `run_exit.quit` false.
    EXPECT_EQ(launcher_->view.status, "Installed. The Hexfall launcher starts again now.");
    EXPECT_EQ(launcher_->view.screen, Launcher::ScreenKind::update);
    EXPECT_FALSE(launcher_->run_exit.quit);
    const std::string note = read_file(folder() / "write" / "launcher-updated.txt");
    EXPECT_NE(note.find("src=github"), std::string::npos) << note;
    EXPECT_NE(log.find("kv3: launcher: job: ended at "), std::string::npos) << log;
    EXPECT_EQ(shared_temp_leftovers(), std::vector<std::string>{});
}

} // namespace
