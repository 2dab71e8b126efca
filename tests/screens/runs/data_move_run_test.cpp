// The player's data folder moved through the launcher's presses: away from
// the usual folder and back, the old copy removed each time, and a launcher
// killed in the middle of the copy.
#include "games/kv3_cfg.h"
#include "orvex/data/data_folder.h"
#include "screens/launcher.h"
#include "startup/write_folder.h"
#include "tests/screens/screen_fixture.h"
#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using sdlfe::Launcher;
using Screen = Launcher::ScreenKind;
using Confirm = Launcher::ConfirmKind;
using Files = std::map<std::string, std::string>;

// Every file below the folder by relative name, with its bytes.
Files files_in(const fs::path& folder)
{
    Files files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file()) {
            files[it->path().lexically_relative(folder).generic_string()] = kv3test::read_file(it->path());
        }
    }
    return files;
}

// The files of a data folder that are the player's: not its markers, its
// pointer or its logs.
Files data_in(const fs::path& folder)
{
    Files data;
    for (const auto& [name, bytes] : files_in(folder)) {
        if (name.find('/') != std::string::npos || !orvex::ignored_in_data_folder(name)) {
            data[name] = bytes;
        }
    }
    return data;
}

class DataMoveRun : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        usual = temp.path() / "usual";
        moved = temp.path() / "moved";
        fs::create_directories(usual / "saves");
        for (int i = 0; i < 200; ++i) {
            std::ofstream(usual / "saves" / ("slot" + std::to_string(i) + ".sav")) << std::string(20000, 'a' + i % 26);
        }
        std::ofstream(usual / "kv3.cfg") << "install=" << (usual / "install").string() << "\nvolume=7\n";
        std::ofstream(usual / "kv3launcher.log") << "the run log";
        before = data_in(usual);
        forced.emplace("KV3_USUAL_FOLDER", usual.string());
        launcher.options.write_dir = usual.string();
        launcher.options.install = (usual / "install").string();
    }

    // Presses the id and logs nothing into the test's output.
    void press(int id)
    {
        testing::internal::CaptureStdout();
        launcher.actions.activate(id);
        testing::internal::GetCapturedStdout();
    }

    // Waits for the running job and finishes it as the main loop does.
    void finish_job()
    {
        ASSERT_NE(launcher.jobs.work(), nullptr);
        for (int i = 0; i < 4000 && !launcher.jobs.work()->done.load(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(launcher.jobs.work()->done.load());
        testing::internal::CaptureStdout();
        launcher.job_ends.finish_work();
        testing::internal::GetCapturedStdout();
    }

    kv3test::TempFolder temp;
    fs::path usual;
    fs::path moved;
    Files before;
    std::optional<kv3test::EnvVar> forced;
};

TEST_F(DataMoveRun, AwayAndBackToTheUsualFolderWithTheOldCopyRemoved)
{
    launcher.options.script.move_old = "remove";
    launcher.actions.ask_move_data(moved.string());
    ASSERT_EQ(launcher.view.confirm_kind, Confirm::move_data) << launcher.view.status;
    press(Launcher::id_move);
    finish_job();  // the move; the old copy's removal starts
    finish_job();
    EXPECT_EQ(launcher.options.write_dir, moved.string());
    EXPECT_EQ(data_in(moved).size(), before.size());

    press(Launcher::id_data_folder);
    EXPECT_EQ(launcher.view.screen, Screen::data);
    press(Launcher::id_move_back);
    ASSERT_EQ(launcher.view.screen, Screen::confirm) << launcher.view.status;
    ASSERT_EQ(launcher.view.confirm_kind, Confirm::move_data);
    EXPECT_EQ(launcher.actions.kept.move_to, usual.string());
    press(Launcher::id_move);
    EXPECT_EQ(launcher.view.screen, Screen::work);
    finish_job();
    finish_job();

    EXPECT_EQ(launcher.options.write_dir, usual.string());
    EXPECT_EQ(launcher.view.screen, Screen::main);
    EXPECT_TRUE(launcher.view.status_good) << launcher.view.status;
    EXPECT_EQ(launcher.view.status, "The old copy is removed.");
    // The config's paths moved along, there and back.
    Files now = data_in(usual);
    EXPECT_EQ(now.size(), before.size());
    EXPECT_EQ(now, before);
    EXPECT_EQ(sdlfe::read_cfg_key(usual.string(), "install"), (usual / "install").string());
    // Behind, only the logs and the folder's own marks.
    for (const auto& [name, bytes] : files_in(moved)) {
        EXPECT_TRUE(name.find('/') == std::string::npos && orvex::ignored_in_data_folder(name)) << name;
    }
    std::string settled = usual.string();
    ASSERT_TRUE(sdlfe::own::choose_write_dir(settled, false));
    EXPECT_EQ(settled, usual.string());
}

// The launcher dies by SIGKILL while it copies the data away; the next start
// finds the data whole in the one folder it settles on.
TEST_F(DataMoveRun, AKillInTheMiddleOfTheCopyLeavesTheDataWholeInOneFolder)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        launcher.actions.ask_move_data(moved.string());
        launcher.actions.activate(Launcher::id_move);
        // Killed once the copy has reached its second file.
        for (int i = 0; i < 20000 && launcher.jobs.work() != nullptr && !launcher.jobs.work()->done.load(); ++i) {
            {
                std::lock_guard<std::mutex> hold(launcher.jobs.work()->mutex);
                if (launcher.jobs.work()->last_progress.fraction > 0) {
                    ::kill(::getpid(), SIGKILL);
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    std::string settled = usual.string();
    ASSERT_TRUE(sdlfe::own::choose_write_dir(settled, false));
    // kv3.cfg's paths follow the folder the data is in.
    Files whole = data_in(settled);
    EXPECT_EQ(sdlfe::read_cfg_key(settled, "install"), (fs::path(settled) / "install").string());
    EXPECT_EQ(whole.erase("kv3.cfg"), 1u);
    Files saves = before;
    saves.erase("kv3.cfg");
    EXPECT_EQ(whole, saves) << settled;

    // The next move goes through.
    const fs::path again = temp.path() / "again";
    launcher.options.write_dir = settled;
    launcher.options.script.move_old = "keep";
    launcher.actions.ask_move_data(again.string());
    ASSERT_EQ(launcher.view.confirm_kind, Confirm::move_data) << launcher.view.status;
    press(Launcher::id_move);
    finish_job();
    EXPECT_EQ(launcher.options.write_dir, again.string()) << launcher.view.status;
    EXPECT_EQ(data_in(again).size(), before.size());
}

} // namespace
