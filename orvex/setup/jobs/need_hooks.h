// Asking a Need's own hooks on the window's thread, where an exception
// leaving a hook would end the game: a hook that throws knows nothing.
#ifndef ORVEX_SETUP_JOBS_NEED_HOOKS_H
#define ORVEX_SETUP_JOBS_NEED_HOOKS_H

#include "orvex/setup/setup_records.h"

#include <string>

namespace orvex::sdl {

// The find_hook's answer; empty without the hook or when it throws.
std::string ask_find_hook(const Need& need);

// Whether the check_hook accepts `folder` (its reason is not used); false
// without the hook or when it throws.
bool checks_out(const Need& need, const std::string& folder);

} // namespace orvex::sdl

#endif
