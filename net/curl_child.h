// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef NET_CURL_CHILD_H
#define NET_CURL_CHILD_H

#include <string>
#include <vector>

struct SDL_Process;

namespace sdlfe {

// Starts curl with `args` (the curl path first): standard input ignored,
// standard output and standard error together on one pipe to the launcher,
// the launcher's environment inherited. Null when it did not start; SDL's
// error text then says why.
SDL_Process* start_curl(std::vector<std::string> const& args);

// Appends what curl printed and is waiting in the pipe, at most 4096 bytes.
// Returns the number of bytes read, 0 when nothing was there.
size_t read_curl_output(SDL_Process* process, std::string& captured);

// Waits up to `ms` milliseconds for curl to print something or to end,
// whichever comes first, so a finished transfer is noticed at once.
void wait_curl_output(SDL_Process* process, int ms);

// Reads what is left once curl has ended.
void drain_curl_output(SDL_Process* process, std::string& captured);

// Kills curl, waits for it and releases it.
void kill_curl(SDL_Process* process);

}  // namespace sdlfe

#endif
