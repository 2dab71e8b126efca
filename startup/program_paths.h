#ifndef STARTUP_PROGRAM_PATHS_H
#define STARTUP_PROGRAM_PATHS_H

#include "startup/launcher_options.h"

#include <string>

namespace sdlfe {

// True when nobody sits at the pointer: KV3_POINTER_HANDS_OFF set, non-empty
// and not "0" at first use; main also sets it for --hidden and
// --launcher-shot. Written only before other threads start.
bool& hands_off();

// The running program's folder: the parent of /proc/self/exe's target, else
// SDL's base path as given (with its trailing "/"), else ".".
std::string exe_folder();

// "assets/launcher" under SDL's base path when that is a folder, else empty.
std::string assets_folder();

// Where a game's program is: the variable's value when it is set (an empty
// value means no program), else file_name beside this program when that is a
// regular file, else empty.
std::string program_path(const char* variable, const std::string& file_name);

// Fills the options' own folder and the six game programs' paths.
void find_game_programs(LauncherOptions& options);

} // namespace sdlfe

#endif
