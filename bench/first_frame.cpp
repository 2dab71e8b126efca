// How soon the launcher shows its first frame: milliseconds from starting
// the program to its line "first frame shown", beside a bare SDL program
// that opens the same window, presents it once and says so, both on an X
// server of the benchmark's own (Xvfb, SDL's x11 driver). Runs are
// interleaved; medians are shown. Target: at most 1.0 x.
//
// Usage: bench_first_frame [path to kv3launcher]
#include "bench/support/bench_support.h"
#include "bench/support/idle_runs.h"
#include "bench/support/launcher_child.h"
#include "bench/support/xvfb.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int rounds = 11;

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--bare") == 0) {
        return bench::bare_window(1);
    }
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path program =
        fs::canonical(argc > 1 ? fs::path(argv[1]) : self.parent_path().parent_path() / "kv3launcher");
    const fs::path folder = bench::work_folder("first-frame");
    if (folder.empty()) {
        return 1;
    }
    const bench::Xvfb server;
    const bench::IdleSetup setup = bench::prepare_idle_runs(folder);
    // One frame, then the launcher ends.
    const std::vector<std::string> launcher_env = setup.launcher_env(1);
    std::vector<double> bare_ms;
    std::vector<double> our_ms;
    for (int round = 0; round < rounds; ++round) {
        // Which program goes first changes every round.
        for (const bool second : {false, true}) {
            if (second == (round % 2 == 0)) {
                our_ms.push_back(
                    bench::ms_to_line(program.string(), setup.launcher_args, launcher_env, bench::first_frame_line));
            } else {
                bare_ms.push_back(
                    bench::ms_to_line(self.string(), {"--bare"}, setup.bare_env, bench::first_frame_line));
            }
        }
        std::printf("round %d: bare %.0f ms, launcher %.0f ms\n", round + 1, bare_ms.back(), our_ms.back());
        std::fflush(stdout);
    }
    fs::remove_all(folder);
    const double ours = bench::median(our_ms);
    const double peer = bench::median(bare_ms);
    std::printf("start to the first frame shown, medians of %d runs (x11 driver on Xvfb %s): launcher %.0f ms, "
                "bare SDL program %.0f ms (target at most 1.0 x)\n",
                rounds, server.display().c_str(), ours, peer);
    std::printf("first frame: %.2f x bare sdl\n", ours / peer);
    return 0;
}
