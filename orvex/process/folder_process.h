#ifndef ORVEX_PROCESS_FOLDER_PROCESS_H
#define ORVEX_PROCESS_FOLDER_PROCESS_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <SDL3/SDL_stdinc.h>

namespace orvex {

// A child program started in a working folder of its own. SDL 3.2's process
// API has no working-folder property, so these are started with posix_spawn
// (still an argument vector, never a shell line) under process_mutex, like
// every other child. Standard input reads nothing; standard output and
// standard error go together into one pipe that we read.
class FolderProcess {
public:
    FolderProcess(int pid, int out_fd);
    ~FolderProcess();
    FolderProcess(const FolderProcess&) = delete;
    FolderProcess& operator=(const FolderProcess&) = delete;

    int pid() const { return pid_; }

    // Non-blocking: true once the program has ended, with its exit code
    // (the negative signal number when a signal ended it, as SDL reports).
    bool try_wait(int& exit_code);

    // Kills the program (SIGKILL) and waits for it.
    void kill_and_wait();

    // Non-blocking: what the pipe holds now, at most size bytes; 0 when it
    // holds nothing yet or the program closed its end.
    std::size_t read(void* buffer, std::size_t size);

private:
    int pid_ = -1;
    int out_fd_ = -1;
    bool reaped_ = false;
};

// Starts args[0] (a path; PATH is not searched) with the arguments that
// follow, in the folder. Null when it could not start; SDL's error text then
// says why, beginning "posix_spawn() failed" when the spawn itself failed.
std::unique_ptr<FolderProcess> spawn_in_folder(const std::vector<std::string>& args, const std::string& folder);

// Starts args[0] as spawn_in_folder does, but with standard input, output
// and error on /dev/null, and leaves it to run on its own: nothing waits
// for it (it is reaped once this process has ended). False when it could
// not start, with SDL's error text saying why.
bool spawn_unwatched_in_folder(const std::vector<std::string>& args, const std::string& folder);

// Starts args[0] as spawn_unwatched_in_folder does, but with the variables of
// `environment` (the caller's; null: this process's, as SDL keeps them) and
// with standard output and error where ours go, as SDL's own spawns leave
// them.
bool spawn_detached_in_folder(const std::vector<std::string>& args, const std::string& folder,
                              SDL_Environment* environment);

} // namespace orvex

#endif
