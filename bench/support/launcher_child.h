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
    // The child's resident memory (VmRSS) at the time asked for, in bytes; 0
    // when none was asked for or the child had ended by then.
    double resident_bytes = 0;
};

// The environment a benchmarked child gets: SDL's offscreen video (or the
// SDL_VIDEO_DRIVER this process has, with DISPLAY and XAUTHORITY), dummy
// audio, and home and usual folders inside `folder`.
std::vector<std::string> child_environment(const std::filesystem::path& folder);

// Runs program with args and env, its standard output into `out` and its
// standard error thrown away; waits for it. Ends the benchmark with a message
// when it cannot start or does not exit with 0.
// With `resident_at_s` above 0 the child's resident memory is read that many
// seconds after its start.
ChildUsage run_child(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env, const std::filesystem::path& out,
                     double resident_at_s = 0);

// Milliseconds from starting the program to the first line of its standard
// output that holds `marker`; the child then runs to its end. Ends the
// benchmark with a message when it cannot start, never prints the marker or
// does not exit with 0.
double ms_to_line(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env, const std::string& marker);

// The whole text of a file.
std::string read_text(const std::filesystem::path& path);

} // namespace bench

#endif
