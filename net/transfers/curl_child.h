#ifndef NET_TRANSFERS_CURL_CHILD_H
#define NET_TRANSFERS_CURL_CHILD_H

#include <cstddef>
#include <string>
#include <vector>

#include "orvex/process/child_output.h"

struct SDL_Process;

namespace sdlfe {

// What is kept of curl's output: its messages are a line or two, so this is
// only the bound against a flood.
constexpr std::size_t curl_output_head_bytes = 16 * 1024;
constexpr std::size_t curl_output_tail_bytes = 16 * 1024;

// Starts curl with `args` (the curl path first): standard input ignored,
// standard output and standard error together on one pipe to the launcher,
// the launcher's environment inherited. Null when it did not start; SDL's
// error text then says why.
SDL_Process* start_curl(std::vector<std::string> const& args);

// Adds what curl printed and is waiting in the pipe, at most 4096 bytes.
// Returns the number of bytes read, 0 when nothing was there.
size_t read_curl_output(SDL_Process* process, orvex::ChildOutput& captured);

// Waits up to `ms` milliseconds for curl to print something or to end,
// whichever comes first, so a finished transfer is noticed at once.
void wait_curl_output(SDL_Process* process, int ms);

// Reads what is left once curl has ended, for at most two seconds.
void drain_curl_output(SDL_Process* process, orvex::ChildOutput& captured);

// Kills curl, waits for it and releases it.
void kill_curl(SDL_Process* process);

}  // namespace sdlfe

#endif
