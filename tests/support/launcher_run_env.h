#ifndef TESTS_SUPPORT_LAUNCHER_RUN_ENV_H
#define TESTS_SUPPORT_LAUNCHER_RUN_ENV_H

#include <map>
#include <string>

namespace kv3test {

// Sets what a whole-program run of the launcher needs beyond the test's own
// variables. In the sanitizer build, a window under the offscreen driver
// loads Mesa through EGL; Mesa leaks a few kilobytes and is unloaded before
// the exit, so LeakSanitizer reports leaks in an unknown module that no
// suppression can name. Such runs keep every other sanitizer check; leaks
// of our own code are still caught by the in-process tests.
void add_launcher_run_env(std::map<std::string, std::string>& env);

} // namespace kv3test

#endif
