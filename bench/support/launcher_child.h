// Running the launcher (or a peer) as a child process the way the launcher
// benchmarks do: a clean environment of their own, standard output kept in a
// file.
#ifndef BENCH_SUPPORT_LAUNCHER_CHILD_H
#define BENCH_SUPPORT_LAUNCHER_CHILD_H

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct ChildUsage {
    // User and system time of the child, its own waited-for children included.
    double cpu_s = 0;
    double wall_s = 0;
};

// The environment a benchmarked child gets: SDL's offscreen video (or the
// SDL_VIDEO_DRIVER this process has, with DISPLAY and XAUTHORITY), dummy
// audio, and home and usual folders inside `folder`.
std::vector<std::string> child_environment(const std::filesystem::path& folder);

// Runs program with args and env, its standard output into `out` and its
// standard error thrown away; waits for it. Ends the benchmark with a message
// when it cannot start or does not exit with 0.
ChildUsage run_child(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env, const std::filesystem::path& out);

// The whole text of a file.
std::string read_text(const std::filesystem::path& path);

} // namespace bench

#endif
