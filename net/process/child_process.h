#ifndef NET_PROCESS_CHILD_PROCESS_H
#define NET_PROCESS_CHILD_PROCESS_H

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <SDL3/SDL_process.h>
#include <SDL3/SDL_stdinc.h>

#include "orvex/process/child_start.h"
#include "orvex/process/folder_process.h"

namespace sdlfe {

// The launcher's own lock around each single spawn attempt, taken before
// orvex::process_mutex and never held through the waits between attempts.
extern std::mutex spawn_lock;

// Whether a program is one the launcher watches: only such a game is told
// so, through KV3_LAUNCHER_WATCHES in its own environment. The launcher's
// environment is never changed for it, as other threads spawn children from
// it at the same time.
enum class WatchesVariable { removed, set };

// Starts the child `start` describes through orvex::start_child.
// posix_spawn can fail for a moment when the system is short of processes or
// memory, so a failure whose SDL error begins "posix_spawn() failed" is
// tried again after 10, 20 and 30 ms, each repeat logged; any other failure
// returns null at once. SDL's error text says why. The caller waits for the
// process and destroys it.
SDL_Process* create_process(const orvex::ChildStart& start);

// create_process for a program the launcher runs (start.args[0]), with the
// environment program_environment prepares for it: the caller's
// start.environment is replaced.
SDL_Process* create_program_process(orvex::ChildStart start, const std::string& update_text = std::string(),
                                    WatchesVariable watches = WatchesVariable::removed);

// The same for a program that must run in a working folder of its own, which
// SDL's process API cannot give: standard input reads nothing, standard
// output and error come through one pipe. Same locks, same retries.
std::unique_ptr<orvex::FolderProcess> create_process_in_folder(const std::vector<std::string>& args,
                                                               const std::string& folder);

// SDL_WaitProcess; the exit code (-1 when SDL gives none) is written only when
// the wait returned true and exit_code is not null.
bool wait_process(SDL_Process* process, bool block, int* exit_code);

// Prepares the environment of one program to be started. A program inside
// the launcher's own AppImage gets the AppImage variables back that start-up
// took out of the launcher's environment; a non-empty update text is handed
// on as HEXFALL_UPDATE_AVAILABLE; KV3_LAUNCHER_WATCHES is "1" for a watched
// program and left out for any other, also when the launcher itself was
// started with it. When any of this changes what the program would inherit,
// holder gets a copy of the launcher's environment with those changes, for
// the start's environment; otherwise holder stays null and the program
// inherits the launcher's environment. Release holder with free_environment
// after the spawn.
void program_environment(SDL_Environment*& holder, const std::string& program, const std::string& update_text,
                         WatchesVariable watches = WatchesVariable::removed);

void free_environment(SDL_Environment*& holder);

// Starts a program in the background with its standard streams ignored and
// forgets it. True when it started.
bool start_detached(const std::string& program, const std::vector<std::string>& args);

} // namespace sdlfe

#endif
