/*
 * Runs the rounds beside one Xvfb: the launcher and a bare window (this same program with --bare)
 * are each run as children, their usage gathered in one IdleRuns per program, and a line printed
 * per round. xvfb_benchmark picks between being that bare child and running the rounds.
 */
#include "bench/support/xvfb_rounds.h"

#include "bench/support/bench_support.h"
#include "bench/support/launcher_child.h"
#include "bench/support/xvfb.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

namespace {

XvfbRounds run_rounds(int argc, char** argv, bool with_starts)
{
    const fs::path self = fs::canonical("/proc/self/exe");
    // canonical throws when the launcher's path does not exist.
    const fs::path program =
        fs::canonical(argc > 1 ? fs::path(argv[1]) : self.parent_path().parent_path() / "kv3launcher");
    const fs::path folder = work_folder("xvfb");
    if (folder.empty()) {
        std::exit(1);
    }
    // Made before the setup, because its constructor sets SDL_VIDEO_DRIVER and DISPLAY, which
    // child_environment copies into the children's environments.
    const Xvfb server;
    const IdleSetup setup = prepare_idle_runs(folder);
    const fs::path out = folder / "out.txt";
    const int whole_frames = start_frames + idle_frames;
    const std::vector<std::string> bare_start_args = {"--bare", std::to_string(start_frames)};
    const std::vector<std::string> bare_whole_args = {"--bare", std::to_string(whole_frames)};

    XvfbRounds result;
    result.display = server.display();
    for (int round = 0; round < xvfb_rounds; ++round) {
        for (const bool second : {false, true}) {
            ChildUsage start;
            // On even rounds the launcher runs second, on odd rounds first: round 0 is bare then
            // launcher, round 1 launcher then bare.
            if (second == (round % 2 == 0)) {
                if (with_starts) {
                    // Without starts, `start` stays a zero ChildUsage, so the start_ figures get
                    // zeros.
                    start = run_child(program.string(), setup.launcher_args, setup.launcher_env(start_frames), out);
                }
                result.ours.add(start, run_child(program.string(), setup.launcher_args,
                                                 setup.launcher_env(whole_frames), out, memory_at_s));
            } else {
                if (with_starts) {
                    start = run_child(self.string(), bare_start_args, setup.bare_env, out);
                }
                // The bare side is this program again, run with "--bare" and a frame count.
                result.bare.add(start, run_child(self.string(), bare_whole_args, setup.bare_env, out, memory_at_s));
            }
        }
        const IdleRuns& bare = result.bare;
        const IdleRuns& ours = result.ours;
        // back() is this round's entry, since both sides have added one by now.
        std::printf("round %d: %d frames: bare %.2f s CPU in %.1f s, %.1f MB; launcher %.2f s CPU in %.1f s, "
                    "%.1f MB",
                    round + 1, whole_frames, bare.whole_cpu.back(), bare.whole_wall.back(), bare.resident.back() / 1e6,
                    ours.whole_cpu.back(), ours.whole_wall.back(), ours.resident.back() / 1e6);
        if (with_starts) {
            std::printf("; the starts: bare %.2f s CPU, launcher %.2f s", bare.start_cpu.back(), ours.start_cpu.back());
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    // The folder is removed before the server ends with `server` going out of scope.
    fs::remove_all(folder);
    return result;
}

} // namespace

int xvfb_benchmark(int argc, char** argv, bool with_starts, void (*report)(const XvfbRounds& runs))
{
    // The bare mode needs exactly two arguments; any other first argument is the launcher's path.
    if (argc == 3 && std::strcmp(argv[1], "--bare") == 0) {
        return bare_window(frames_from(argv[2], idle_frames));
    }
    report(run_rounds(argc, argv, with_starts));
    return 0;
}

} // namespace bench
