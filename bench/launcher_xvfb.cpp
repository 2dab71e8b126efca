// What an idle launcher window costs where a player's X server is: CPU time
// (user and system, children included) a second of its idle frames, as
// bench_launcher_idle measures it, beside a bare SDL program on an X server
// of the benchmark's own. Each round a short run (the start, start_frames
// frames) and a long one (the start and idle_frames frames more, ten
// seconds); the idle cost is the difference of CPU over the difference of
// wall-clock time. Medians are shown. Target at most 2 x.
// bench_whole_run and bench_idle_memory measure the long runs alone.
//
// Usage: bench_launcher_xvfb [path to kv3launcher]
#include "bench/support/bench_support.h"
#include "bench/support/xvfb_rounds.h"

#include <cstdio>

namespace {

void report(const bench::XvfbRounds& runs)
{
    std::printf("%d idle frames after a start of %d, medians of %d runs (x11 driver on Xvfb %s):\n",
                bench::idle_frames, bench::start_frames, bench::xvfb_rounds, runs.display.c_str());
    std::printf("bare SDL program: %.1f %% of a core idle, %.1f %% over the whole run, %.1f MB resident\n",
                100 * runs.bare.idle_rate(), 100 * runs.bare.whole_rate(), bench::median(runs.bare.resident) / 1e6);
    std::printf("launcher: %.1f %% of a core idle, %.1f %% over the whole run, %.1f MB resident (target at most "
                "2 x idle)\n",
                100 * runs.ours.idle_rate(), 100 * runs.ours.whole_rate(), bench::median(runs.ours.resident) / 1e6);
    std::printf("idle xvfb: %.2f x bare sdl\n", runs.ours.idle_rate() / runs.bare.idle_rate());
}

} // namespace

int main(int argc, char** argv)
{
    return bench::xvfb_benchmark(argc, argv, true, report);
}
