#ifndef STARTUP_PLATFORM_HOOKS_H
#define STARTUP_PLATFORM_HOOKS_H

#include "startup/launcher_options.h"

#include <string>

// The per-platform hooks of this (Linux) build. They sit with start-up
// because start-up and the data-folder description need them and everything
// else builds on start-up.
namespace sdlfe {

// The path in the platform's path form: an unchanged copy here.
std::string native_path(const std::string& path);

// Lets the platform adjust the options at start: nothing to do here.
void platform_start(LauncherOptions& options);

namespace own {

// Whether folder names may hold letters outside plain English: always here.
bool any_letters_in_paths();

} // namespace own
} // namespace sdlfe

#endif
