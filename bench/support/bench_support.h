// Timing, CPU time, medians, noise files and quiet child programs for the benchmarks.
#ifndef BENCH_SUPPORT_BENCH_SUPPORT_H
#define BENCH_SUPPORT_BENCH_SUPPORT_H

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "orvex/text/saturating.h"

extern char** environ;

namespace bench {

using Clock = std::chrono::steady_clock;

// A count of frames given on the command line or in the environment: a
// positive whole number, else `fallback`; a huge one is held to a million.
inline int frames_from(const char* text, int fallback)
{
    std::string_view rest = text != nullptr ? text : "";
    long long value = 0;
    if (!orvex::read_saturated(rest, value) || value <= 0) {
        return fallback;
    }
    return static_cast<int>(std::min<long long>(value, 1'000'000));
}

inline double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// User and system time of this process (`who` RUSAGE_SELF: every thread)
// or of the calling thread alone (RUSAGE_THREAD), in seconds.
inline double cpu_seconds(int who = RUSAGE_SELF)
{
    rusage usage{};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Medians {
    double ours = 0;
    double peer = 0;
    bool ok = false;
};

// Times `peer` and `ours` in turn, `rounds` times each, `settle` (untimed)
// before every run; which side goes first changes every round. The median
// of each side, not ok when a run failed.
inline Medians interleaved(int rounds, const std::function<bool()>& peer, const std::function<bool()>& ours,
                           const std::function<void()>& settle = {})
{
    std::vector<double> peer_times;
    std::vector<double> our_times;
    for (int round = 0; round < rounds; ++round) {
        for (const bool second : {false, true}) {
            const bool our_turn = second == (round % 2 == 0);
            if (settle) {
                settle();
            }
            const Clock::time_point start = Clock::now();
            if (!(our_turn ? ours() : peer())) {
                return {};
            }
            (our_turn ? our_times : peer_times).push_back(seconds_since(start));
        }
    }
    return {median(our_times), median(peer_times), rounds > 0};
}

// Writes `size` incompressible bytes (xorshift, made fast) through `block`,
// a buffer the caller keeps for many files; `seed` goes on from file to file.
inline bool write_noise_file(const std::filesystem::path& path, std::uint64_t size, std::uint64_t* seed,
                             std::vector<std::uint64_t>* block)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    for (std::uint64_t done = 0; ok && done < size;) {
        for (std::uint64_t& word : *block) {
            *seed ^= *seed << 13;
            *seed ^= *seed >> 7;
            *seed ^= *seed << 17;
            word = *seed;
        }
        const std::size_t bytes = static_cast<std::size_t>(
            std::min<std::uint64_t>(size - done, block->size() * sizeof(std::uint64_t)));
        ok = ::write(fd, block->data(), bytes) == static_cast<ssize_t>(bytes);
        done += bytes;
    }
    return ::close(fd) == 0 && ok;
}

// A file of `size` bytes that takes no room (a hole), replaced when there.
inline bool sparse_file(const std::filesystem::path& path, std::uint64_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool sized = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    return ::close(fd) == 0 && sized;
}

// A fresh folder for the benchmark's files under `base`; empty (with a
// message) when it cannot be made. Made new, never a guessable name that
// could be someone else's, or a link to it.
inline std::filesystem::path work_folder_under(const std::string& base, const std::string& name)
{
    std::string pattern = base + "/kv3-bench-" + name + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return {};
    }
    return pattern;
}

// The same under TMPDIR, else /tmp.
inline std::filesystem::path work_folder(const std::string& name)
{
    const char* tmp = std::getenv("TMPDIR");
    return work_folder_under(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp", name);
}

// The same under the folder the benchmark's first argument names, if any.
inline std::filesystem::path work_folder(int argc, char** argv, const std::string& name)
{
    return argc > 1 ? work_folder_under(argv[1], name) : work_folder(name);
}

// Runs a program found on PATH in `folder` with its output and errors
// thrown away; true when it ends with code 0.
inline bool run_silently(const std::vector<std::string>& args, const std::string& folder = ".")
{
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const bool spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A number of files of one size, for a tree made of noise files.
struct Band {
    int files = 0;
    std::uint64_t size = 0;
};

// Makes the bands' files in `tree`, spread over nested folders a few hundred
// to a folder, each named f<n> with `ending`.
template <std::size_t N>
bool make_noise_tree(const std::filesystem::path& tree, const Band (&bands)[N], const std::string& ending)
{
    std::uint64_t seed = 0x9e3779b97f4a7c15ull;
    std::vector<std::uint64_t> block(1 << 17);  // 1 MiB
    int index = 0;
    for (const Band& band : bands) {
        for (int i = 0; i < band.files; ++i, ++index) {
            const std::filesystem::path folder =
                tree / ("d" + std::to_string(index % 61)) / ("e" + std::to_string(index % 7));
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
            if (!write_noise_file(folder / ("f" + std::to_string(index) + ending), band.size, &seed, &block)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace bench

#endif  // BENCH_SUPPORT_BENCH_SUPPORT_H
