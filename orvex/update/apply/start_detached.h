// Starting a program that runs on by itself, such as the command that
// starts a game again once its update is in place.
#ifndef ORVEX_UPDATE_APPLY_START_DETACHED_H
#define ORVEX_UPDATE_APPLY_START_DETACHED_H

#include <string>
#include <vector>

namespace orvex::sdl {

// Starts args[0] (the program's path) with the arguments that
// follow, in `folder` when it is not empty, with standard input, output and
// error on /dev/null, under the kit's process lock. Nothing waits for it or
// keeps a handle on it. True when the process was created.
bool start_detached(const std::vector<std::string>& args, const std::string& folder);

}  // namespace orvex::sdl

namespace orvex {

// The same start, for callers outside the kit's SDL side.
bool start_detached(const std::vector<std::string>& args, const std::string& folder);

}  // namespace orvex

#endif
