/*
 * Tests restart_command, which turns a process id and a program with its arguments into an
 * argument list for /bin/sh. The script waits while that process still exists, for at most 600
 * rounds of 0.2 s, then execs "$0" "$@". The program and its arguments are passed after the script
 * as separate arguments, so the shell never parses them. The first test checks the exact list, and
 * the second runs it against a real process and a program whose path and arguments hold shell
 * syntax.
 */
#include "orvex/update/apply/restart_command.h"
#include "tests/support/folder_fixture.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kScriptStart = "n=0; while kill -0 ";
// kill -0 only tests whether the process exists; 600 rounds of 0.2 s cap the wait at about 120 s.
// Under sh -c, the first argument after the script becomes $0, so exec starts the program in place
// of the shell.
constexpr const char* kScriptEnd =
    " 2>/dev/null && [ $n -lt 600 ]; do n=$((n+1)); sleep 0.2; done; exec \"$0\" \"$@\"";

TEST(RestartCommand, TheShellWaitsForTheProcessAndTheProgramTravelsOutsideTheScript)
{
    const std::vector<std::string> program = {"/opt/my game/run game", "--after-update"};
    const std::vector<std::string> command = orvex::restart_command(4242, program);
    EXPECT_EQ(command, (std::vector<std::string>{"/bin/sh", "-c", std::string(kScriptStart) + "4242" + kScriptEnd,
                                                 "/opt/my game/run game", "--after-update"}));
    // Shell syntax in the program and its arguments must come through unchanged after the script,
    // never inside it; 4294967295 is the largest 32-bit unsigned value.
    const std::vector<std::string> odd = {"/x/$(reboot)'\"; y", "a;b", "$HOME"};
    const std::vector<std::string> with_odd = orvex::restart_command(4294967295ul, odd);
    // Three fixed entries (shell, "-c", script) plus the three odd ones.
    ASSERT_EQ(with_odd.size(), 6u);
    EXPECT_EQ(with_odd[2], std::string(kScriptStart) + "4294967295" + kScriptEnd);
    EXPECT_EQ(std::vector<std::string>(with_odd.begin() + 3, with_odd.end()), odd);
}

// Forks and execs args[0] with args; the child exits with 127 if exec fails, and the parent gets
// the child's pid, or -1 when fork fails.
pid_t start(const std::vector<std::string>& args)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv = kv3test::c_strings(args);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

class RestartCommandRun : public test_support::FolderTest {};

TEST_F(RestartCommandRun, TheProgramStartsOnceTheOldProcessEndedWithItsArgumentsUnchanged)
{
    // A program whose path holds a blank, quotes, "$" and ";", writing what
    // it was given into a file beside it, one argument a line.
    const fs::path folder = root_ / "my 'odd' \"games\" $HOME; x";
    const fs::path program = folder / "run game;$1";
    // The script writes $0 and each argument, one per line, into given.txt in its own folder.
    write((folder / "run game;$1").lexically_relative(root_).string(),
          "#!/bin/sh\n{ printf '%s\\n' \"$0\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } "
          "> \"$(dirname \"$0\")/given.txt\"\n");
    fs::permissions(program, fs::perms(0755));
    const std::vector<std::string> arguments = {"a b", "it's", "\"quoted\"", "$HOME", "x;y", "", "$(touch z)"};

    // A sleeping child stands for the old process; the restart must wait for it.
    const pid_t old = start({"/bin/sleep", "30"});
    ASSERT_GT(old, 0);
    std::vector<std::string> program_and_arguments = {program.string()};
    program_and_arguments.insert(program_and_arguments.end(), arguments.begin(), arguments.end());
    const pid_t restart = start(orvex::restart_command(static_cast<unsigned long>(old), program_and_arguments));
    ASSERT_GT(restart, 0);

    // 600 ms is three rounds of the shell's 0.2 s wait, long enough for a shell that did not wait
    // to have started the program.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_FALSE(fs::exists(folder / "given.txt")) << "started before the old process ended";
    ::kill(old, SIGKILL);
    int status = 0;
    // Reaping matters: until it is waited for, the killed child stays a zombie and kill -0 still
    // finds it, so the shell would keep waiting.
    ASSERT_EQ(::waitpid(old, &status, 0), old);
    // The shell has exec'd the program, so this is the program's exit status.
    ASSERT_EQ(::waitpid(restart, &status, 0), restart);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::string expected = program.string() + "\n";
    for (const std::string& argument : arguments) {
        expected += argument + "\n";
    }
    EXPECT_EQ(read((folder / "given.txt").string()), expected);
    // The "$(touch z)" argument must arrive as text, not run.
    EXPECT_FALSE(fs::exists(root_ / "z"));
}

} // namespace
