#ifndef TESTS_STARTUP_RUN_BINARY_H
#define TESTS_STARTUP_RUN_BINARY_H

#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kv3test {

struct RunResult {
    int exit_code = -1;   // -1 when it ended by a signal
    int signal = 0;       // the signal that ended it, else 0
    bool timed_out = false;  // killed at the request's limit
    std::string out;      // standard output
    std::string err;      // standard error
};

struct RunRequest {
    std::string program;
    std::vector<std::string> args;
    // Variables to set (a value) or remove (no value) in the child.
    std::map<std::string, std::optional<std::string>> env;
    // Run as the unprivileged user nobody when this process is root.
    bool unprivileged = false;
    // Where the child's output files go (must exist).
    std::filesystem::path scratch;
    // Give the child a standard output whose reader has gone.
    bool closed_stdout = false;
    // Kill the child when it has not ended after this many seconds (0: wait
    // as long as it takes).
    int limit_seconds = 0;
};

// Starts the program with an argument vector and waits for it (at most the
// request's limit).
RunResult run_program(const RunRequest& request);

// The built launcher.
std::string launcher_binary();

// A test program from tests/programs.
std::string test_program(const std::string& name);

} // namespace kv3test

#endif
