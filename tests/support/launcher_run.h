#ifndef TESTS_SUPPORT_LAUNCHER_RUN_H
#define TESTS_SUPPORT_LAUNCHER_RUN_H

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kv3test {

// Sets what a whole-program run of the launcher needs beyond the test's own
// variables. In the sanitizer build, a window under the offscreen driver
// loads Mesa through EGL; Mesa leaks a few kilobytes and is unloaded before
// the exit, so LeakSanitizer reports leaks in an unknown module that no
// suppression can name. Such runs keep every other sanitizer check; leaks
// of our own code are still caught by the in-process tests.
void add_launcher_run_env(std::map<std::string, std::string>& env);

struct LauncherOutcome {
    int exit_code = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs the built launcher with --write-dir FOLDER/write and `args`, in a
// clean environment (offscreen video, dummy audio, home and data folders
// inside FOLDER; outside a check run, release lists and a catalog address
// on this machine) plus `env`, behind `prefix` when given (xvfb-run, say).
// `program` replaces the built launcher when not empty (a copy elsewhere).
// Standard output and error are kept in FOLDER/stdout.txt and stderr.txt.
LauncherOutcome run_launcher_in(const std::filesystem::path& folder, const std::vector<std::string>& args,
                                const std::map<std::string, std::string>& env = {},
                                const std::vector<std::string>& prefix = {}, const std::string& program = {});

} // namespace kv3test

#endif
