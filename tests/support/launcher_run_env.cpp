/*
 * Turns off LeakSanitizer's leak check for launcher runs, only in address-sanitizer builds.
 */
#include "tests/support/launcher_run_env.h"

namespace kv3test {

void add_launcher_run_env([[maybe_unused]] std::map<std::string, std::string>& env)
{
#if defined(__SANITIZE_ADDRESS__)
    env["ASAN_OPTIONS"] = "detect_leaks=0";
#endif
}

} // namespace kv3test
