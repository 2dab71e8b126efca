/*
 * Checks process helpers built on SDL3 processes. spawn_piped starts a program with both standard
 * streams piped or gives null. read_some reads what is there within a limit in ms and gives 0 at
 * the end or on timeout. wait_pid_gone watches a process number for up to a limit. setup_after_pid
 * and wait_setup_after read the ORVEX_SETUP_AFTER variable, wait for that process and remove the
 * variable, and a helper child from the build tree plays each child.
 */
#include "orvex/process/process.h"
#include "tests/support/build_paths.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL3/SDL_process.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_timer.h>

namespace {

using ::testing::StartsWith;

// The helper child; its arguments choose what it does, as the expected outputs below show.
const std::string stub = kv3test::binary_dir() + "/tests/child_stub";

TEST(SpawnPiped, TalksThroughBothStreams)
{
    const char* args[] = {stub.c_str(), "cat", "out", "done", nullptr};
    SDL_Process* process = orvex::spawn_piped(args);
    ASSERT_NE(process, nullptr) << SDL_GetError();
    SDL_IOStream* input = SDL_GetProcessInput(process);
    ASSERT_NE(input, nullptr);
    const std::string hello = "hello through a pipe\n";
    ASSERT_EQ(SDL_WriteIO(input, hello.data(), hello.size()), hello.size());
    // Closing the input ends what the child reads, so its output, and the read loop, can end.
    SDL_CloseIO(input);

    std::string got;
    char buffer[64];
    // Reads until read_some gives 0, at the end of the output or after 10 s without data.
    for (std::size_t n = orvex::read_some(SDL_GetProcessOutput(process), buffer, sizeof buffer, 10000); n > 0;
         n = orvex::read_some(SDL_GetProcessOutput(process), buffer, sizeof buffer, 10000)) {
        got.append(buffer, n);
    }
    EXPECT_EQ(got, hello + "done\n");
    int code = -1;
    EXPECT_TRUE(SDL_WaitProcess(process, true, &code));
    EXPECT_EQ(code, 0);
    SDL_DestroyProcess(process);

    char byte = 0;
    // A null stream reads nothing.
    EXPECT_EQ(orvex::read_some(nullptr, &byte, 1, 10000), 0u);
}

TEST(SpawnPiped, ReadingASilentChildEndsAtTheLimit)
{
    const char* args[] = {stub.c_str(), "out", "one line", "hang", nullptr};
    SDL_Process* process = orvex::spawn_piped(args);
    ASSERT_NE(process, nullptr) << SDL_GetError();
    SDL_IOStream* output = SDL_GetProcessOutput(process);
    char buffer[64];
    std::string got;
    // The line may arrive in more than one read.
    while (got.size() < 9) {
        const std::size_t n = orvex::read_some(output, buffer, sizeof buffer, 10000);
        if (n == 0) {
            ADD_FAILURE() << "the line did not come";
            break;
        }
        got.append(buffer, n);
    }
    EXPECT_EQ(got, "one line\n");
    // Then nothing more comes, and the stream stays open.
    const Uint64 start = SDL_GetTicks();
    EXPECT_EQ(orvex::read_some(output, buffer, sizeof buffer, 300), 0u);
    const Uint64 waited = SDL_GetTicks() - start;
    // NOT_READY shows that the 0 came from the time limit, not from the end of the stream.
    EXPECT_EQ(SDL_GetIOStatus(output), SDL_IO_STATUS_NOT_READY);
    EXPECT_GE(waited, 300u);
    EXPECT_LT(waited, 5000u);
    // The hanging child is killed and reaped before it is destroyed.
    SDL_KillProcess(process, true);
    SDL_WaitProcess(process, true, nullptr);
    SDL_DestroyProcess(process);
}

TEST(SpawnPiped, MissingProgramGivesNull)
{
    const std::string missing = "/nonexistent/kv3-no-such-program";
    const char* args[] = {missing.c_str(), nullptr};
    EXPECT_EQ(orvex::spawn_piped(args), nullptr);
}

TEST(WaitPidGone, Table)
{
    // An ended child of ours, reaped: its number is free again.
    const char* args[] = {stub.c_str(), nullptr};
    SDL_Process* process = orvex::spawn_piped(args);
    ASSERT_NE(process, nullptr);
    const int ended = static_cast<int>(
        SDL_GetNumberProperty(SDL_GetProcessProperties(process), SDL_PROP_PROCESS_PID_NUMBER, 0));
    // Waiting reaps the child, so its number no longer names a process of ours.
    SDL_WaitProcess(process, true, nullptr);
    SDL_DestroyProcess(process);

    struct Case {
        const char* name;
        int pid;
        unsigned limit_ms;
        bool gone;
    };
    // Our own process is never gone, so those cases give false; a limit of 0 looks only once.
    const std::vector<Case> cases = {
        {"ourselves, limit 0: one look", orvex::own_pid(), 0, false},
        {"ourselves, a short limit", orvex::own_pid(), 50, false},
        {"an ended child", ended, 1000, true},
        {"0 names no single process", 0, 1000, true},
        {"a negative number names no single process", -1, 1000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orvex::wait_pid_gone(c.pid, c.limit_ms), c.gone);
    }
}

TEST(SetupAfter, NumberIsReadSafely)
{
    // Only decimal digits from the first character count, up to the first other character; a value
    // that overflows int, has a sign or a leading blank, is empty or is null gives 0.
    const std::vector<std::pair<const char*, int>> cases = {
        {"123", 123},
        {"12x", 12},
        {"2147483647", INT_MAX},
        {"2147483648", 0},
        {"99999999999999999999999", 0},
        {"-5", 0},
        {" 5", 0},
        {"abc", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const auto& [text, pid] : cases) {
        EXPECT_EQ(orvex::setup_after_pid(text), pid) << (text != nullptr ? text : "(null)");
    }
}

class WaitSetupAfter : public ::testing::Test {
protected:
    void set(const std::string& value)
    {
        // The value is set in both SDL's environment and the process's, and expect_removed checks
        // that both lost it.
        SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "ORVEX_SETUP_AFTER", value.c_str(), true);
        setenv("ORVEX_SETUP_AFTER", value.c_str(), 1);
    }
    void expect_removed()
    {
        EXPECT_EQ(SDL_GetEnvironmentVariable(SDL_GetEnvironment(), "ORVEX_SETUP_AFTER"), nullptr);
        EXPECT_EQ(std::getenv("ORVEX_SETUP_AFTER"), nullptr);
    }
};

TEST_F(WaitSetupAfter, NoWaitForNothingOrOurselves)
{
    // Our own pid and values that read as 0 cause no wait: each returns an empty message yet still
    // removes the variable.
    const std::vector<std::string> values = {std::to_string(orvex::own_pid()), "not a number", "0",
                                             "99999999999999999999", "-1"};
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        set(value);
        EXPECT_EQ(orvex::wait_setup_after(15000), "");
        expect_removed();
    }
    EXPECT_EQ(orvex::wait_setup_after(15000), "") << "unset";
}

TEST_F(WaitSetupAfter, EndedAndRunningGames)
{
    const char* ending_args[] = {stub.c_str(), nullptr};
    SDL_Process* ending = orvex::spawn_piped(ending_args);
    ASSERT_NE(ending, nullptr);
    const auto pid_of = [](SDL_Process* p) {
        return std::to_string(SDL_GetNumberProperty(SDL_GetProcessProperties(p), SDL_PROP_PROCESS_PID_NUMBER, 0));
    };
    const std::string ended_pid = pid_of(ending);
    SDL_WaitProcess(ending, true, nullptr);
    SDL_DestroyProcess(ending);

    set(ended_pid);
    // An ended process gives its message at once.
    EXPECT_THAT(orvex::wait_setup_after(15000), StartsWith("the game that started it closed ("));
    expect_removed();

    const char* hanging_args[] = {stub.c_str(), "hang", nullptr};
    SDL_Process* hanging = orvex::spawn_piped(hanging_args);
    ASSERT_NE(hanging, nullptr);
    set(pid_of(hanging));
    // A running process is waited for up to the limit; 1200 ms is reported in whole seconds, as 1
    // s.
    EXPECT_EQ(orvex::wait_setup_after(1200), "the game that started it still runs after 1 s: going on");
    expect_removed();
    SDL_KillProcess(hanging, true);
    SDL_WaitProcess(hanging, true, nullptr);
    SDL_DestroyProcess(hanging);
}

} // namespace
