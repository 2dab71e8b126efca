/*
 * Starts a benchmarked child with posix_spawn and measures it. spawn builds the argument and
 * environment arrays through Words and uses up the file actions each caller prepares. run_child
 * sends standard output to a file and waits with wait4 to get the child's rusage, optionally
 * reading VmRSS from /proc while the child still runs. ms_to_line reads standard output through a
 * pipe and times the marker line. Both exit this whole process, through expect_clean_end, when the
 * child ends with a signal or a code other than 0.
 */
#include "bench/support/launcher_child.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace bench {

namespace {

double seconds(const timeval& t)
{
    // For example, 2 s and 500000 µs give 2.5.
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// NUL-ended copies of words, for posix_spawn.
struct Words {
    std::vector<std::string> texts;
    std::vector<char*> pointers;

    // The pointers aim into the strings held by `texts`, which is never resized after this, so
    // they stay valid as long as this Words lives; the trailing nullptr is the end mark
    // posix_spawn requires.
    explicit Words(std::vector<std::string> given) : texts(std::move(given))
    {
        for (std::string& text : texts) {
            pointers.push_back(text.data());
        }
        pointers.push_back(nullptr);
    }
};

pid_t spawn(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
            posix_spawn_file_actions_t& actions)
{
    std::vector<std::string> words = args;
    // The program's path also goes in as argv[0].
    words.insert(words.begin(), program);
    Words argv(std::move(words));
    Words envp(env);
    pid_t child = 0;
    // posix_spawn does no PATH search, so `program` must be a path; the child gets exactly `env`
    // and nothing of this process's environment.
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.pointers.data(), envp.pointers.data()) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(1);
    }
    // The actions are destroyed here on success, so a caller must neither reuse nor destroy them.
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

void expect_clean_end(const std::string& program, int status)
{
    // A child killed by a signal fails here as well as one exiting with a code other than 0.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not end well (status %d)\n", program.c_str(), status);
        std::exit(1);
    }
}

// VmRSS of a running process, in bytes; 0 when it cannot be read.
double resident_bytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // The line reads like "VmRSS:   12345 kB"; strtod skips the spaces and stops at "kB",
            // so 12345 becomes 12641280 bytes.
            return std::strtod(line.c_str() + 6, nullptr) * 1024;
        }
    }
    return 0;
}

} // namespace

std::vector<std::string> child_environment(const std::filesystem::path& folder)
{
    // DISPLAY and XAUTHORITY are handed on only when this process names a driver; with the
    // offscreen default the child gets neither.
    const char* driver = std::getenv("SDL_VIDEO_DRIVER");
    std::vector<std::string> env = {std::string("SDL_VIDEO_DRIVER=") + (driver != nullptr ? driver : "offscreen"),
                                    "SDL_AUDIO_DRIVER=dummy", "KV3_USUAL_FOLDER=" + (folder / "usual").string(),
                                    "HOME=" + (folder / "home").string(), "PATH=/usr/bin:/bin"};
    if (driver != nullptr) {
        for (const char* name : {"DISPLAY", "XAUTHORITY"}) {
            if (const char* value = std::getenv(name)) {
                env.push_back(std::string(name) + "=" + value);
            }
        }
    }
    return env;
}

ChildUsage run_child(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env, const std::filesystem::path& out, double resident_at_s)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Truncated on every run, so the file holds only the latest run's output.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t child = spawn(program, args, env, actions);
    ChildUsage usage;
    int status = 0;
    rusage used{};
    // While the child runs, wait4 with WNOHANG returns 0. A child that ends before `resident_at_s`
    // leaves the loop with its status and rusage filled in and resident_bytes still 0.
    if (resident_at_s > 0) {
        // Looked at every 10 ms until the time comes; the child is not
        // disturbed, only its status file read once.
        while (wait4(child, &status, WNOHANG, &used) == 0) {
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (elapsed >= resident_at_s) {
                usage.resident_bytes = resident_bytes(child);
                // A blocking wait after the sample collects the status and rusage.
                wait4(child, &status, 0, &used);
                break;
            }
            usleep(10'000);
        }
    } else {
        wait4(child, &status, 0, &used);
    }
    const auto t1 = std::chrono::steady_clock::now();
    expect_clean_end(program, status);
    usage.cpu_s = seconds(used.ru_utime) + seconds(used.ru_stime);
    // A child ending during the 10 ms sleep is seen only when the sleep ends, so wall time can run
    // up to 10 ms over.
    usage.wall_s = std::chrono::duration<double>(t1 - t0).count();
    return usage;
}

double ms_to_line(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env, const std::string& marker)
{
    int ends[2];
    // O_CLOEXEC keeps both ends out of the child; the dup2 onto descriptor 1 gives it a copy
    // without that flag.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        std::perror("pipe2");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t child = spawn(program, args, env, actions);
    // The child then holds the only write end, so read returns 0 once the child closes its output
    // or exits.
    close(ends[1]);
    double found_ms = -1;
    std::string text;
    char block[4096];
    for (;;) {
        const ssize_t got = read(ends[0], block, sizeof block);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        // After the marker is found, reading goes on so the child never blocks on a full pipe, but
        // nothing more is stored.
        if (found_ms >= 0) {
            continue;
        }
        text.append(block, static_cast<std::size_t>(got));
        const std::size_t at = text.find(marker);
        // Text builds up across reads, so a marker split between blocks is still found; the time
        // counts only once a newline follows it, at the read that completes that line.
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
            found_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        }
    }
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    expect_clean_end(program, status);
    if (found_ms < 0) {
        std::fprintf(stderr, "%s never printed \"%s\"\n", program.c_str(), marker.c_str());
        std::exit(1);
    }
    return found_ms;
}

std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace bench
