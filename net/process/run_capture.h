#ifndef NET_PROCESS_RUN_CAPTURE_H
#define NET_PROCESS_RUN_CAPTURE_H

#include <functional>
#include <string>
#include <vector>

namespace sdlfe {

// What became of a captured run (the optional status of run_capture).
enum CaptureStatus : int {
    capture_ended = 0,       // the program ran to its end
    capture_not_started = 1, // SDL_GetError says why
    capture_killed = 2,      // at the time limit, or because the launcher closes
};

// Runs a program (args[0] is its path) to its end and appends what it
// prints, standard error merged into standard output, to output: all of it
// up to 4 MiB, else its first 1 MiB and its last 3 MiB with a line between
// that says how much was left out. Standard input reads nothing. The program is killed when limit_seconds have passed
// since the start (0: at the first look) or, when watch_closing is set, as
// soon as the launcher is closing; what it printed until then is kept.
// Returns the exit code (a signal's negative number when one ended it), or
// -1 when it did not start or was killed.
int run_capture(const std::vector<std::string>& args, int limit_seconds, std::string& output, int* status,
                bool watch_closing);

// The same for a program that must run in a working folder of its own.
// `go_on` (may be empty) is asked between reads; false kills the program as
// the time limit would.
int run_capture_in_folder(const std::vector<std::string>& args, const std::string& folder, int limit_seconds,
                          std::string& output, int* status, bool watch_closing,
                          const std::function<bool()>& go_on = {});

} // namespace sdlfe

#endif
