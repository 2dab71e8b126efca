#ifndef ORVEX_PROCESS_PROCESS_H
#define ORVEX_PROCESS_PROCESS_H

#include <cstddef>
#include <mutex>
#include <string>

#include <spawn.h>

#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_process.h>
#include <SDL3/SDL_properties.h>

namespace orvex {

// Held around every creation of a child process, from whichever thread, so no
// two creations overlap. Only spawn_locked and the folder spawns take it; no
// other lock is ever taken while it is held, so a caller may hold a lock of
// its own around the call (never the other way round).
extern std::mutex process_mutex;

// The platform's step before a spawn; nothing is needed on Linux.
void prepare_spawn();

// A child starts with standard input, output and error only. SDL's spawns
// close every other descriptor themselves; our own spawns use these.
// Adds the closing of every descriptor above 2 to a spawn's file actions.
void close_above_stderr(posix_spawn_file_actions_t* actions);
// Closes every descriptor above 2, in a child between fork and exec:
// async-signal-safe.
void close_above_stderr();

// A write into a pipe or socket whose reader has gone fails with EPIPE
// instead of ending this process. It is done with a handler that does
// nothing, not by ignoring the signal: an ignored signal stays ignored
// through exec in every program we start, a handled one goes back to its
// default. A handler the program set itself is left in place.
void ignore_pipe_signal();

// Creates the process that the properties describe, under process_mutex.
// The properties stay the caller's. Null when SDL could not create it
// (SDL_GetError tells why). Children are started through start_child
// (orvex/process/child_start.h), which builds the properties and calls this.
SDL_Process* spawn_locked(SDL_PropertiesID props);

// Starts args[0] (a null-terminated list) with its standard input and output
// connected to us through SDL's streams; standard error stays inherited.
SDL_Process* spawn_piped(const char* const* args);

// Reads what a non-blocking stream has, waiting in 10 ms steps while it has
// nothing yet, for at most limit_ms. 0 at the end of the stream, on an error,
// for a null stream, or when nothing came in time (SDL_GetIOStatus then
// still says "not ready").
std::size_t read_some(SDL_IOStream* stream, void* buffer, std::size_t size, unsigned limit_ms);

int own_pid();

// A process with this number exists: signal 0 reaches it, or is refused
// because it belongs to someone else (EPERM). A number below 1 names no
// single process: false.
bool process_exists(long long pid);

// True once no process with this number exists; false when limit_ms passed.
// Checks at once, then every 20 ms. A process we may not signal still exists.
// A number below 1 names no single process, so there is nothing to wait for.
bool wait_pid_gone(int pid, unsigned limit_ms);

// The process number that ORVEX_SETUP_AFTER holds: 1 to INT_MAX from its
// leading decimal digits, else 0 (missing, empty, no digits, too large).
int setup_after_pid(const char* value);

// A setup program started by a game waits here for that game to close.
// Reads and removes ORVEX_SETUP_AFTER (from SDL's environment and from the
// process's own), then waits up to limit_ms for the process it names.
// Returns a note for the log, empty when it did not wait.
std::string wait_setup_after(unsigned limit_ms);

} // namespace orvex

#endif
