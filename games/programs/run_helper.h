#ifndef GAMES_PROGRAMS_RUN_HELPER_H
#define GAMES_PROGRAMS_RUN_HELPER_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sdlfe::games {

// How a run of a game's program ended, besides whether it started.
struct RunFlags {
    bool cancelled = false;  // "cancel" was written because the keep-going test said no
    bool killed = false;     // its time ran out
    int exit_code = 0;       // as the process layer reports it; a signal's negative number
};

// SDL's clock (SDL_GetTicks) in milliseconds, which the waits of a run and
// of the asks measure by.
std::int64_t now_ms();

// The grace after "cancel": 30 s. Tests shorten it.
extern std::atomic<std::int64_t> cancel_grace_ms;

// Runs a game's program with piped standard input and output and hands
// every line it prints, without its newline, to on_line; a line longer than
// 65,536 bytes arrives cut to them, and bytes after the last newline never
// arrive. Looks every 20 ms.
// The first time keep_going (which must be set) answers false, "cancel" and
// a newline are written to the program and it gets the grace more; when its
// time (seconds, 0 for none) or that grace is over it is killed. Blocks until
// the program has ended. Its standard error goes on to the launcher's (the
// run log): the first 256 KiB as they come, of the rest only the last 16 KiB
// once it has ended, after a line that says how many bytes were left out.
// False, with SDL's error text, only when it did not start; the flags are
// then untouched.
bool run_helper(const std::string& program, const std::vector<std::string>& args, int seconds,
                const std::function<void(const std::string&)>& on_line, const std::function<bool()>& keep_going,
                RunFlags& flags);

} // namespace sdlfe::games

#endif
