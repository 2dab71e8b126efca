// Writes the manifest of a 1 GiB tree of mixed file sizes and compares it,
// in the same run, with the usual shell way of hashing a tree:
//
//   bench_manifest [FOLDER]
//
// The tree is made in a fresh folder under FOLDER (default: TMPDIR or /tmp)
// and deleted at the end. It is hashed once by each side before timing, so
// both read it from the page cache. Each side runs a few times, alternating;
// the best time counts. The peer is
//   find TREE -type f -print0 | xargs -0 sha256sum > /dev/null
// started as two programs joined by a pipe.

#include "orvex/checks/manifest.h"

#include "bench/support/bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int rounds = 3;

using bench::Clock;
using bench::seconds_since;

constexpr bench::Band bands[] = {
    {4, 128ull << 20},     // 512 MiB
    {64, 4ull << 20},      // 256 MiB
    {1024, 192ull << 10},  // 192 MiB
    {16384, 4ull << 10},   //  64 MiB
};

bool wait_for(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The pipeline as two argument vectors joined by a pipe: the folder is only
// ever an argument, and no shell reads a line.
bool run_peer(const std::string& tree)
{
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    const char* find_argv[] = {"find", tree.c_str(), "-type", "f", "-print0", nullptr};
    const char* sum_argv[] = {"xargs", "-0", "sha256sum", nullptr};
    posix_spawn_file_actions_t find_actions;
    posix_spawn_file_actions_init(&find_actions);
    posix_spawn_file_actions_adddup2(&find_actions, ends[1], 1);
    posix_spawn_file_actions_t sum_actions;
    posix_spawn_file_actions_init(&sum_actions);
    posix_spawn_file_actions_adddup2(&sum_actions, ends[0], 0);
    posix_spawn_file_actions_addopen(&sum_actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t finder = 0;
    pid_t summer = 0;
    const bool find_started =
        posix_spawnp(&finder, "find", &find_actions, nullptr, const_cast<char**>(find_argv), environ) == 0;
    const bool sum_started =
        posix_spawnp(&summer, "xargs", &sum_actions, nullptr, const_cast<char**>(sum_argv), environ) == 0;
    ::close(ends[0]);
    ::close(ends[1]);
    posix_spawn_file_actions_destroy(&find_actions);
    posix_spawn_file_actions_destroy(&sum_actions);
    const bool found = find_started && wait_for(finder);
    const bool summed = sum_started && wait_for(summer);
    return found && summed;
}

bool run_ours(const std::string& tree)
{
    std::string error;
    const bool ok = orvex::write_manifest(tree, {}, nullptr, &error, nullptr);
    if (!ok) {
        std::fprintf(stderr, "manifest: %s\n", error.c_str());
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path tree = bench::work_folder(argc, argv, "manifest");
    if (tree.empty()) {
        return 1;
    }

    int files = 0;
    std::uint64_t bytes = 0;
    for (const bench::Band& band : bands) {
        files += band.files;
        bytes += band.size * static_cast<std::uint64_t>(band.files);
    }
    std::printf("making %d files, %.0f MiB, in %s\n", files, static_cast<double>(bytes) / (1 << 20), tree.c_str());

    int code = 0;
    if (!bench::make_noise_tree(tree, bands, ".bin")) {
        std::fprintf(stderr, "could not make the tree\n");
        code = 1;
    } else if (!run_peer(tree.string()) || !run_ours(tree.string())) {
        std::fprintf(stderr, "a warm-up run failed\n");
        code = 1;
    } else {
        double ours = 1e9;
        double peer = 1e9;
        for (int round = 0; round < rounds && code == 0; ++round) {
            Clock::time_point start = Clock::now();
            if (!run_ours(tree.string())) {
                code = 1;
            }
            ours = std::min(ours, seconds_since(start));
            start = Clock::now();
            if (!run_peer(tree.string())) {
                code = 1;
            }
            peer = std::min(peer, seconds_since(start));
        }
        if (code == 0) {
            const double mib = static_cast<double>(bytes) / (1 << 20);
            std::printf("write_manifest:          %.3f s  (%.0f MiB/s)\n", ours, mib / ours);
            std::printf("find | xargs sha256sum:  %.3f s  (%.0f MiB/s)\n", peer, mib / peer);
            std::printf("ratio (ours / peer):     %.2fx  (target: at most 1.10x)\n", ours / peer);
        }
    }

    std::error_code ec;
    fs::remove_all(tree, ec);
    return code;
}
