/*
 * Calls a Need's optional find and check hooks, and turns a missing hook or any exception into an
 * empty or false answer.
 */
#include "orvex/setup/jobs/need_hooks.h"

namespace orvex::sdl {

std::string ask_find_hook(const Need& need)
{
    if (!need.find_hook) {
        return {};
    }
    try {
        return need.find_hook();
    } catch (...) {
        return {};
    }
}

bool checks_out(const Need& need, const std::string& folder)
{
    if (!need.check_hook) {
        return false;
    }
    // This only fills the hook's out parameter; the text is then dropped.
    std::string reason;
    try {
        return need.check_hook(folder, &reason);
    } catch (...) {
        return false;
    }
}

} // namespace orvex::sdl
