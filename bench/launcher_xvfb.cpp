// What the launcher costs where a player's X server is: its window run on an
// X server of the benchmark's own (Xvfb, SDL's x11 driver), beside a bare SDL
// program that opens the same window, clears and presents it at the same
// pace. Rounds are interleaved; medians are shown.
//
// - idle: CPU time (user and system, children included) a second of the
//   idle frames, as bench_launcher_idle measures it: a short run (the
//   start, start_frames frames) and a long one (the start and idle_frames
//   frames more, ten seconds); the difference of CPU over the difference of
//   wall-clock time. Target at most 2 x.
// - whole run: CPU time a second over the long run, its start included.
//   Target at most 2 x.
// - idle memory: the resident memory (VmRSS) of the long run ten and a half
//   seconds after its start, when the launcher has been idle for ten
//   seconds. Target at most 1.2 x.
//
// Usage: bench_launcher_xvfb [path to kv3launcher]
#include "bench/support/bench_support.h"
#include "bench/support/idle_runs.h"
#include "bench/support/launcher_child.h"
#include "bench/support/xvfb.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int rounds = 7;
constexpr double memory_at_s = 10.5;

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--bare") == 0) {
        return bench::bare_window(bench::frames_from(argv[2], bench::idle_frames));
    }
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path program =
        fs::canonical(argc > 1 ? fs::path(argv[1]) : self.parent_path().parent_path() / "kv3launcher");
    const fs::path folder = bench::work_folder("xvfb");
    if (folder.empty()) {
        return 1;
    }
    const bench::Xvfb server;
    const bench::IdleSetup setup = bench::prepare_idle_runs(folder);
    const fs::path out = folder / "out.txt";
    const int whole_frames = bench::start_frames + bench::idle_frames;
    const std::vector<std::string> bare_start_args = {"--bare", std::to_string(bench::start_frames)};
    const std::vector<std::string> bare_whole_args = {"--bare", std::to_string(whole_frames)};

    bench::IdleRuns bare, ours;
    for (int round = 0; round < rounds; ++round) {
        // Which program goes first changes every round.
        for (const bool second : {false, true}) {
            if (second == (round % 2 == 0)) {
                const bench::ChildUsage start = bench::run_child(program.string(), setup.launcher_args,
                                                                 setup.launcher_env(bench::start_frames), out);
                const bench::ChildUsage whole = bench::run_child(
                    program.string(), setup.launcher_args, setup.launcher_env(whole_frames), out, memory_at_s);
                ours.add(start, whole);
            } else {
                const bench::ChildUsage start = bench::run_child(self.string(), bare_start_args, setup.bare_env, out);
                const bench::ChildUsage whole =
                    bench::run_child(self.string(), bare_whole_args, setup.bare_env, out, memory_at_s);
                bare.add(start, whole);
            }
        }
        std::printf("round %d: %d frames: bare %.2f s CPU in %.1f s (start %.2f s), %.1f MB; launcher %.2f s CPU "
                    "in %.1f s (start %.2f s), %.1f MB\n",
                    round + 1, whole_frames, bare.whole_cpu.back(), bare.whole_wall.back(), bare.start_cpu.back(),
                    bare.resident.back() / 1e6, ours.whole_cpu.back(), ours.whole_wall.back(),
                    ours.start_cpu.back(), ours.resident.back() / 1e6);
        std::fflush(stdout);
    }
    fs::remove_all(folder);

    std::printf("%d idle frames after a start of %d, medians of %d runs (x11 driver on Xvfb %s):\n",
                bench::idle_frames, bench::start_frames, rounds, server.display().c_str());
    std::printf("bare SDL program: %.1f %% of a core idle, %.1f %% over the whole run, %.1f MB resident\n",
                100 * bare.idle_rate(), 100 * bare.whole_rate(), bench::median(bare.resident) / 1e6);
    std::printf("launcher: %.1f %% of a core idle, %.1f %% over the whole run, %.1f MB resident "
                "(targets at most 2 x, 2 x, 1.2 x)\n",
                100 * ours.idle_rate(), 100 * ours.whole_rate(), bench::median(ours.resident) / 1e6);
    std::printf("idle memory: %.2f x bare sdl\n", bench::median(ours.resident) / bench::median(bare.resident));
    std::printf("whole run: %.2f x bare sdl\n", ours.whole_rate() / bare.whole_rate());
    std::printf("idle xvfb: %.2f x bare sdl\n", ours.idle_rate() / bare.idle_rate());
    return 0;
}
