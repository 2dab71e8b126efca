#include "orvex/process/process.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <limits>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_timer.h>

#include "orvex/process/child_start.h"

namespace orvex {

std::mutex process_mutex;

void prepare_spawn() {}

void close_above_stderr(posix_spawn_file_actions_t* actions)
{
    posix_spawn_file_actions_addclosefrom_np(actions, STDERR_FILENO + 1);
}

void close_above_stderr()
{
    if (close_range(STDERR_FILENO + 1, ~0U, 0) == 0) {
        return;
    }
    // A kernel without close_range: every number up to the limit.
    rlimit limit{};
    const rlim_t most = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536 ? limit.rlim_cur : 65536;
    for (rlim_t fd = STDERR_FILENO + 1; fd < most; ++fd) {
        close(static_cast<int>(fd));
    }
}

namespace {

void nothing_on_pipe_signal(int) {}

} // namespace

void ignore_pipe_signal()
{
    struct sigaction now {};
    if (sigaction(SIGPIPE, nullptr, &now) != 0) {
        return;
    }
    if ((now.sa_flags & SA_SIGINFO) != 0 || (now.sa_handler != SIG_IGN && now.sa_handler != SIG_DFL)) {
        return;
    }
    struct sigaction handled {};
    handled.sa_handler = &nothing_on_pipe_signal;
    sigemptyset(&handled.sa_mask);
    handled.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &handled, nullptr);
}

SDL_Process* spawn_locked(SDL_PropertiesID props)
{
    std::lock_guard<std::mutex> hold(process_mutex);
    prepare_spawn();
    // SDL's spawn takes no signal settings: the child gets this thread's
    // signal mask and keeps what this process ignores. SDL itself ignores
    // SIGPIPE for the whole process when a pipe connects the child to us,
    // unless a handler is set. So a handler is set, which exec drops, and
    // the mask is empty while SDL spawns; a mask is this thread's alone, so
    // no other thread is touched.
    ignore_pipe_signal();
    sigset_t none;
    sigemptyset(&none);
    sigset_t before;
    pthread_sigmask(SIG_SETMASK, &none, &before);
    SDL_Process* process = SDL_CreateProcessWithProperties(props);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return process;
}

SDL_Process* spawn_piped(const char* const* args)
{
    std::vector<std::string> words;
    for (const char* const* arg = args; arg != nullptr && *arg != nullptr; ++arg) {
        words.emplace_back(*arg);
    }
    return start_child({.args = words, .input = SDL_PROCESS_STDIO_APP, .output = SDL_PROCESS_STDIO_APP});
}

std::size_t read_some(SDL_IOStream* stream, void* buffer, std::size_t size, unsigned limit_ms)
{
    if (stream == nullptr) {
        return 0;
    }
    const Uint64 end = SDL_GetTicks() + limit_ms;
    for (;;) {
        std::size_t got = SDL_ReadIO(stream, buffer, size);
        if (got > 0) {
            return got;
        }
        if (SDL_GetIOStatus(stream) != SDL_IO_STATUS_NOT_READY || SDL_GetTicks() >= end) {
            return 0;
        }
        SDL_Delay(10);
    }
}

int own_pid()
{
    return static_cast<int>(getpid());
}

bool process_exists(long long pid)
{
    // kill() with 0 or a negative number would ask about whole process
    // groups; a number beyond pid_t's range would wrap to another process.
    if (pid < 1 || pid > std::numeric_limits<pid_t>::max()) {
        return false;
    }
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool wait_pid_gone(int pid, unsigned limit_ms)
{
    // A number below 1 would ask about whole process groups, which could
    // keep us waiting on processes nobody named.
    if (pid < 1) {
        return true;
    }
    const Uint64 end = SDL_GetTicks() + limit_ms;
    for (;;) {
        if (!process_exists(pid)) {
            return true;
        }
        if (SDL_GetTicks() >= end) {
            return false;
        }
        SDL_Delay(20);
    }
}

int setup_after_pid(const char* value)
{
    if (value == nullptr) {
        return 0;
    }
    long long number = 0;
    for (const char* p = value; *p >= '0' && *p <= '9'; ++p) {
        number = number * 10 + (*p - '0');
        if (number > INT_MAX) {
            return 0;
        }
    }
    return static_cast<int>(number);
}

std::string wait_setup_after(unsigned limit_ms)
{
    SDL_Environment* env = SDL_GetEnvironment();
    if (env == nullptr) {
        return {};
    }
    const char* value = SDL_GetEnvironmentVariable(env, "ORVEX_SETUP_AFTER");
    if (value == nullptr || value[0] == '\0') {
        return {};
    }
    const int pid = setup_after_pid(value);
    SDL_UnsetEnvironmentVariable(env, "ORVEX_SETUP_AFTER");
    SDL_unsetenv_unsafe("ORVEX_SETUP_AFTER");
    if (pid == 0 || pid == own_pid()) {
        return {};
    }
    const Uint64 start = SDL_GetTicks();
    if (wait_pid_gone(pid, limit_ms)) {
        return "the game that started it closed (" + std::to_string(SDL_GetTicks() - start) + " ms)";
    }
    return "the game that started it still runs after " + std::to_string(limit_ms / 1000) + " s: going on";
}

} // namespace orvex
