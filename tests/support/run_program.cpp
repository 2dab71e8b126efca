#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace kv3test {

std::vector<char*> c_strings(const std::vector<std::string>& texts)
{
    std::vector<char*> list;
    for (const std::string& text : texts) {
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
    return run_program({"/proc/self/exe", std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()});
}

} // namespace kv3test
