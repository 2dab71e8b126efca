#ifndef TESTS_SUPPORT_RUN_PROGRAM_H
#define TESTS_SUPPORT_RUN_PROGRAM_H

#include <string>
#include <vector>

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

} // namespace kv3test

#endif
