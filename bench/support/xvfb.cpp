/*
 * Runs an Xvfb child for the benchmark's lifetime. The constructor spawns it, reads the display
 * number it writes down a pipe, and points this process's environment at it; the destructor
 * terminates and reaps it.
 */
#include "bench/support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

namespace bench {

namespace {

[[noreturn]] void give_up(const char* why)
{
    std::fprintf(stderr, "no X server for the benchmark: %s\n", why);
    std::exit(1);
}

} // namespace

Xvfb::Xvfb()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        give_up("no pipe");
    }
    // The server writes the display number it took to descriptor 3.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The write end becomes descriptor 3, the one named by "-displayfd 3"; the dup2 copy drops
    // O_CLOEXEC, so only it survives into the server.
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", nullptr};
    // posix_spawnp looks "Xvfb" up on PATH, and the server inherits this process's environment.
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this end closed, read returns 0 if the server exits without naming a display.
    close(ends[1]);
    if (spawned != 0) {
        close(ends[0]);
        give_up("Xvfb cannot be started (is it installed?)");
    }
    std::string number;
    pollfd wait_for{ends[0], POLLIN, 0};
    // Each wait lasts up to 10 s; reading stops at the first newline, a timeout, end of file or an
    // error.
    while (number.find('\n') == std::string::npos && poll(&wait_for, 1, 10'000) == 1) {
        char block[16];
        const ssize_t got = read(ends[0], block, sizeof block);
        if (got <= 0) {
            break;
        }
        number.append(block, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    if (number.empty() || number.find('\n') == std::string::npos) {
        give_up("Xvfb named no display");
    }
    // For example, "99\n" gives ":99".
    display_ = ":" + number.substr(0, number.find('\n'));
    setenv("SDL_VIDEO_DRIVER", "x11", 1);
    setenv("DISPLAY", display_.c_str(), 1);
    unsetenv("XAUTHORITY");
}

Xvfb::~Xvfb()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

} // namespace bench
