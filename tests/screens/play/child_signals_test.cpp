// Whatever the launcher has done with its own signals, every program it
// starts, on every road, begins with SIGPIPE's default action and no signal
// blocked.
#include "tests/screens/screen_fixture.h"

#include "games/programs/run_helper.h"
#include "net/process/child_process.h"
#include "net/transfers/curl_child.h"
#include "net/process/run_capture.h"
#include "orvex/process/process.h"
#include "tests/support/build_paths.h"
#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <SDL3/SDL_process.h>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Built beside the tests; report_of() waits for the report at each copy's own path plus
// ".signals".
const fs::path report_program = kv3test::binary_dir() + "/tests/signal_report";

class ChildSignals : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp.path().empty());
        // Made in SetUp, once temp exists, so TMPDIR points into this test's own folder.
        tmpdir.emplace("TMPDIR", (temp.path() / "tmp").string());
        fs::create_directories(temp.path() / "tmp");
        fs::create_directories(temp.path() / "write");
        launcher.options.write_dir = (temp.path() / "write").string();
        // The test sets SIGPIPE to be ignored, and the action saved here is put back in TearDown.
        sigaction(SIGPIPE, nullptr, &pipe_before);
    }
    void TearDown() override
    {
        screentest::end_running_games(launcher);
        sigaction(SIGPIPE, &pipe_before, nullptr);
    }

    // A copy of the report program of its own for one road, so each road's
    // report lies beside its own copy.
    std::string program_for(const std::string& road) const
    {
        const fs::path program = temp.path() / road / "program";
        fs::create_directories(program.parent_path());
        // copy_file throws if the destination exists, so each road name must be used only once.
        fs::copy_file(report_program, program);
        return program.string();
    }

    // Waits for the game the launcher started into the slot to end and
    // frees the slot.
    void end_slot(std::size_t slot)
    {
        sdlfe::RunningGame& game = launcher.running.testing_slot(slot);
        ASSERT_NE(game.process, nullptr) << launcher.view.status;
        // Blocks until the child exits, then resets the slot to an empty RunningGame so it no
        // longer holds the destroyed process.
        SDL_WaitProcess(game.process, true, nullptr);
        SDL_DestroyProcess(game.process);
        game = sdlfe::RunningGame{};
    }

    kv3test::TempFolder temp;
    std::optional<kv3test::EnvVar> tmpdir;
    struct sigaction pipe_before {};
};

// Polls every 10 ms for up to 10 seconds, because a road may return before the child has written
// its report.
std::string report_of(const std::string& program)
{
    const fs::path report = program + ".signals";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(report) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return kv3test::read_file(report);
}

TEST_F(ChildSignals, EveryRoadStartsAProgramWithTheUsualSignals)
{
    using Start = std::function<void(const std::string&)>;
    // name labels the trace and the road's own folder, and start runs the report program by that
    // road.
    struct Road {
        const char* name;
        Start start;
    };
    const Road roads[] = {
        {"run_capture",
         [](const std::string& program) {
             std::string output;
             EXPECT_EQ(sdlfe::run_capture({program}, 10, output, nullptr, false), 0) << output;
         }},
        {"run_capture_in_folder",
         [this](const std::string& program) {
             std::string output;
             EXPECT_EQ(sdlfe::run_capture_in_folder({program}, temp.path().string(), 10, output, nullptr, false), 0)
                 << output;
         }},
        {"start_detached", [](const std::string& program) { EXPECT_TRUE(sdlfe::start_detached(program, {})); }},
        {"start_curl",
         [](const std::string& program) {
             SDL_Process* process = sdlfe::start_curl({program});
             ASSERT_NE(process, nullptr) << SDL_GetError();
             SDL_WaitProcess(process, true, nullptr);
             SDL_DestroyProcess(process);
         }},
        {"spawn_piped",
         [](const std::string& program) {
             const char* argv[] = {program.c_str(), nullptr};
             SDL_Process* process = orvex::spawn_piped(argv);
             ASSERT_NE(process, nullptr) << SDL_GetError();
             SDL_WaitProcess(process, true, nullptr);
             SDL_DestroyProcess(process);
         }},
        {"run_helper",
         [](const std::string& program) {
             sdlfe::games::RunFlags flags;
             // The callback passed here always answers true, and flags is left at its defaults.
             EXPECT_TRUE(sdlfe::games::run_helper(program, {"--setup"}, 10, {}, [] { return true; }, flags));
         }},
        {"start_game",
         [this](const std::string& program) {
             // Each launcher road puts the program into one game's slot and then waits on that
             // same slot.
             launcher.games[0].program = program;
             launcher.play_flow.start_game(false);
             end_slot(0);
         }},
        {"start_catalog_game",
         [this](const std::string& program) {
             launcher.games[4].program = program;
             launcher.checks.set_status_answered(4, true);
             // Catalog slot 4 is marked as having answered its status before the start.
             launcher.play_flow.start_catalog_game(4, false);
             end_slot(4);
         }},
        {"start_kv1",
         [this](const std::string& program) {
             launcher.games[2].program = program;
             launcher.play_flow.start_kv1();
             end_slot(2);
         }},
    };
    // A thread SDL made runs with signals blocked; a child must not keep
    // them.
    sigset_t blocked;
    // SIGPIPE and SIGTERM stay blocked on this thread for the whole loop.
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGPIPE);
    sigaddset(&blocked, SIGTERM);
    sigset_t mask_before;
    // An ignored action and a blocked mask both pass through exec, so a child reports them unless
    // the road that starts it resets them; the old mask is restored after the loop.
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &mask_before), 0);
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // As the launcher's start-up used to leave it, and as SDL leaves it
        // after its first spawn with a pipe.
        std::signal(SIGPIPE, SIG_IGN);
        const std::string program = program_for(road.name);
        testing::internal::CaptureStdout();
        road.start(program);
        const std::string log = testing::internal::GetCapturedStdout();
        // Each report must be exactly these two lines, and the captured output is shown only when
        // it differs.
        EXPECT_EQ(report_of(program), "pipe default\nblocked none\n") << log;
    }
    pthread_sigmask(SIG_SETMASK, &mask_before, nullptr);

    // The launcher itself still lives through a write into a pipe whose
    // reader has gone.
    int ends[2] = {-1, -1};
    // O_CLOEXEC keeps these ends out of any child, and the read end is closed at once so the write
    // finds no reader.
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    close(ends[0]);
    errno = 0;
    // With the mask restored, this write fails with EPIPE instead of ending the process only while
    // SIGPIPE is still ignored, so the roads must leave the launcher's own action as it was.
    EXPECT_EQ(write(ends[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(ends[1]);
}

} // namespace
