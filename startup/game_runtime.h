// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef STARTUP_GAME_RUNTIME_H
#define STARTUP_GAME_RUNTIME_H

#include <string>

#include <SDL3/SDL_process.h>

namespace sdlfe {

// Small runtime services for a game built on these sources.

// Writes "kv3: TEXT" to standard error and, unless quiet, shows it in an
// error box titled "Korvath 3".
void show_error(const std::string& text, bool quiet);

// orvex::spawn_piped: standard input and output connected to us.
SDL_Process* start_piped(const char* const* args);

// Resident memory in KiB from /proc/self/statm; 0 when it cannot be read.
long resident_kib();

// Raises a soft open-file limit below 10240 to the smaller of the hard limit
// and 10240. Refusals are ignored.
void raise_open_file_limit();

// "N of LIMIT": the open descriptors among the first soft-limit numbers (at
// most 65,536 looked at) and the soft limit; "unknown" without limits.
std::string open_files_text();

// Lets a program we just started take the foreground where the platform asks
// for such a permission. Linux asks none: false.
bool may_take_foreground(SDL_Process* process);

} // namespace sdlfe

#endif
