/*
 * Starts child processes for tests. run_program spawns a command found on PATH with this process's
 * environment and waits for it. run_this_test_alone uses it to run the current gtest case again in
 * a new copy of the test binary. start_with_output forks and runs a program at an exact path, with
 * its own environment and output files, and leaves the wait to the caller.
 */
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kv3test {

std::vector<char*> c_strings(const std::vector<std::string>& texts)
{
    std::vector<char*> list;
    for (const std::string& text : texts) {
        // exec and spawn take non-const pointers, so the const is cast away; each pointer stays
        // valid only while its string is unchanged.
        list.push_back(const_cast<char*>(text.c_str()));
    }
    list.push_back(nullptr);
    return list;
}

int run_program(const std::vector<std::string>& args)
{
    if (args.empty()) {
        return -1;
    }
    std::vector<char*> argv = c_strings(args);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    // A failed wait, or a child ended by a signal, gives -1 just like a failed start.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

int run_this_test_alone()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr) {
        return -1;
    }
    // /proc/self/exe names this test binary, and the filter selects one test by suite and name,
    // such as --gtest_filter=Suite.Name.
    return run_program({"/proc/self/exe", std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()});
}

pid_t start_with_output(const std::vector<std::string>& words, const std::map<std::string, std::string>& env,
                        const std::filesystem::path& out, const std::filesystem::path& err)
{
    if (words.empty()) {
        return -1;
    }
    std::vector<std::string> env_texts;
    for (const auto& [key, value] : env) {
        env_texts.push_back(key + "=" + value);
    }
    // Made before the fork: the child only opens its files and starts.
    std::vector<char*> argv = c_strings(words);
    std::vector<char*> envp = c_strings(env_texts);
    // No PATH search is done here: execve needs words[0] to be a path to the program.
    const pid_t child = ::fork();
    if (child == 0) {
        const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out_fd, 1);
        ::dup2(err_fd, 2);
        ::execve(words[0].c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    // The parent never opens the output files; only the child does.
    return child;
}

} // namespace kv3test
