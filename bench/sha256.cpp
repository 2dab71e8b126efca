// Hashes one file with orvex::sha256_file and with the two usual command-line
// tools, in the same run, and prints how our throughput compares:
//
//   bench_sha256 FILE [--portable]
//
// Use a file that sits in the page cache (read it once beforehand) so the
// disk does not set the pace. Each contender runs a few times; the best time
// counts. --portable measures the plain C++ rounds instead of the CPU's SHA
// instructions.

#include "orvex/checks/sha256.h"
#include "orvex/checks/sha256_blocks.h"

#include "bench/support/bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int rounds = 5;

using bench::Clock;
using bench::seconds_since;

// Runs a program with its output thrown away; false when it cannot start or
// ends with an error.
bool run_quietly(const std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (const std::string& word : words) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        std::fprintf(stderr, "bench_sha256: cannot start %s: %s\n", argv[0], std::strerror(failed));
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Wall time of one run, or a negative number when it failed.
template <typename Run>
double timed(Run run)
{
    Clock::time_point start = Clock::now();
    if (!run()) {
        return -1;
    }
    return seconds_since(start);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--portable") != 0)) {
        std::fprintf(stderr, "usage: %s FILE [--portable]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const bool portable = argc == 3;
    orvex::detail::sha256_force_portable(portable);

    std::printf("file: %s\n", path.c_str());
    std::printf("path: %s\n", portable || !orvex::detail::sha256_fast_path_available()
                                  ? "portable"
                                  : "SHA extensions");

    // The contenders take turns, so a machine that gets busier part way
    // through slows all three alike; the best time of each counts.
    std::string digest;
    double ours = -1;
    double coreutils = -1;
    double openssl = -1;
    auto keep_best = [](double& best, double took) {
        if (took >= 0 && (best < 0 || took < best)) {
            best = took;
        }
        return took >= 0;
    };
    for (int i = 0; i < rounds; ++i) {
        bool ran = keep_best(ours, timed([&] {
                       digest = orvex::sha256_file(path);
                       return !digest.empty();
                   }));
        if (!ran) {
            std::fprintf(stderr, "bench_sha256: cannot read %s\n", path.c_str());
            return 1;
        }
        ran = keep_best(coreutils, timed([&] { return run_quietly({"sha256sum", path}); })) &&
              keep_best(openssl, timed([&] { return run_quietly({"openssl", "dgst", "-sha256", path}); }));
        if (!ran) {
            std::fprintf(stderr, "bench_sha256: a peer program failed\n");
            return 1;
        }
    }

    std::printf("digest: %s\n", digest.c_str());
    std::printf("orvex::sha256_file %.3f s, sha256sum %.3f s, openssl %.3f s (best of %d)\n", ours,
                coreutils, openssl, rounds);
    std::printf("sha256: %.2f x openssl, %.2f x sha256sum\n", openssl / ours, coreutils / ours);
    return 0;
}
