#ifndef TESTS_SUPPORT_RUN_PROGRAM_H
#define TESTS_SUPPORT_RUN_PROGRAM_H

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

namespace kv3test {

// The texts as a null-ended list of C strings, as exec and spawn take them.
// The list points into `texts`, which must outlive it.
std::vector<char*> c_strings(const std::vector<std::string>& texts);

// Runs a program found on PATH with an argument vector (the first word is
// the program) and waits for it; its exit code, or -1 when it could not
// start or did not exit normally.
int run_program(const std::vector<std::string>& args);

// Runs the current test again, alone, in a new process of this test program
// (as ctest runs each test) and gives its exit code: 0 when it passed. For a
// test of a process's start state that an earlier test of a whole-program
// run has changed.
int run_this_test_alone();

// Starts the program at words[0] with the arguments `words` and only the
// variables of `env`, its standard output and error written afresh into
// `out` and `err`, and returns without waiting: the child's id, or -1 when
// it could not be forked (a child that cannot start exits with 127).
pid_t start_with_output(const std::vector<std::string>& words, const std::map<std::string, std::string>& env,
                        const std::filesystem::path& out, const std::filesystem::path& err);

} // namespace kv3test

#endif
