#include "orvex/process/folder_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_stdinc.h>

#include "orvex/files/io/fd_io.h"
#include "orvex/process/process.h"

namespace orvex {

FolderProcess::FolderProcess(int pid, int out_fd) : pid_(pid), out_fd_(out_fd) {}

FolderProcess::~FolderProcess()
{
    if (out_fd_ >= 0) {
        close(out_fd_);
    }
    // Nobody waits for a dropped handle's program, so it must not outlive it
    // as a zombie or run on unwatched.
    if (!reaped_) {
        kill_and_wait();
    }
}

namespace {

int code_of(int status)
{
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return -WTERMSIG(status);
    }
    return -255;
}

} // namespace

bool FolderProcess::try_wait(int& exit_code)
{
    if (reaped_) {
        return false;
    }
    int status = 0;
    pid_t got = waitpid(pid_, &status, WNOHANG);
    if (got == pid_) {
        reaped_ = true;
        exit_code = code_of(status);
        return true;
    }
    if (got < 0 && errno != EINTR) {
        // Someone else reaped it; we cannot know how it ended.
        reaped_ = true;
        exit_code = -255;
        return true;
    }
    return false;
}

void FolderProcess::kill_and_wait()
{
    if (reaped_) {
        return;
    }
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
}

std::size_t FolderProcess::read(void* buffer, std::size_t size)
{
    if (out_fd_ < 0) {
        return 0;
    }
    const ssize_t got = read_retrying(out_fd_, buffer, size);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

namespace {

// Where a child's standard output and error go when no pipe takes them.
constexpr int null_output = -1;
constexpr int inherited_output = -2;

// Starts args[0] in `folder` (none when empty) under process_mutex, with
// standard input on /dev/null and standard output and error on `output_fd`,
// on /dev/null (null_output) or where ours go (inherited_output), with the
// variables of `environment` (SDL's of this process when null). The
// child's number, or -1 with SDL's error text set.
pid_t spawn_pid(const std::vector<std::string>& args, const std::string& folder, int output_fd,
                SDL_Environment* environment = nullptr)
{
    if (args.empty() || args[0].empty()) {
        SDL_SetError("Parameter '%s' is invalid", "args");
        return -1;
    }
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, output_fd, 1);
        posix_spawn_file_actions_adddup2(&actions, output_fd, 2);
    } else if (output_fd == null_output) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    if (!folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    close_above_stderr(&actions);

    // The child starts with no blocked signals and SIGPIPE at its default,
    // whatever this thread had set.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // The environment SDL's own spawns hand on: start-up may have taken
    // variables out of it (an AppImage's) that the process block still has.
    char** variables = SDL_GetEnvironmentVariables(environment != nullptr ? environment : SDL_GetEnvironment());
    char* no_variables[] = {nullptr};
    pid_t pid = -1;
    int rc = 0;
    {
        std::lock_guard<std::mutex> hold(process_mutex);
        prepare_spawn();
        rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(),
                         variables != nullptr ? variables : no_variables);
    }
    SDL_free(variables);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        SDL_SetError("posix_spawn() failed: %s", std::strerror(rc));
        return -1;
    }
    return pid;
}

} // namespace

std::unique_ptr<FolderProcess> spawn_in_folder(const std::vector<std::string>& args, const std::string& folder)
{
    if (args.empty() || args[0].empty()) {
        SDL_SetError("Parameter '%s' is invalid", "args");
        return nullptr;
    }
    int pipe_fds[2] = {-1, -1};
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        SDL_SetError("pipe2() failed: %s", std::strerror(errno));
        return nullptr;
    }
    const pid_t pid = spawn_pid(args, folder, pipe_fds[1]);
    close(pipe_fds[1]);
    if (pid < 0) {
        close(pipe_fds[0]);
        return nullptr;
    }
    int flags = fcntl(pipe_fds[0], F_GETFL);
    fcntl(pipe_fds[0], F_SETFL, flags | O_NONBLOCK);
    return std::make_unique<FolderProcess>(static_cast<int>(pid), pipe_fds[0]);
}

bool spawn_unwatched_in_folder(const std::vector<std::string>& args, const std::string& folder)
{
    return spawn_pid(args, folder, null_output) >= 0;
}

bool spawn_detached_in_folder(const std::vector<std::string>& args, const std::string& folder,
                              SDL_Environment* environment)
{
    return spawn_pid(args, folder, inherited_output, environment) >= 0;
}

} // namespace orvex
