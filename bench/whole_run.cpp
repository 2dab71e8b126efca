// What a whole run of the launcher costs where a player's X server is: CPU
// time (user and system, children included) a second over ten seconds from
// its start, its start included, beside a bare SDL program that opens the
// same window, clears and presents it at the same pace, both on an X server
// of the benchmark's own. Medians of interleaved rounds. Target at most 2 x.
//
// Usage: bench_whole_run [path to kv3launcher]
#include "bench/support/bench_support.h"
#include "bench/support/xvfb_rounds.h"

#include <cstdio>

namespace {

void report(const bench::XvfbRounds& runs)
{
    std::printf("%d frames from the start, medians of %d runs (x11 driver on Xvfb %s): bare SDL program %.3f s CPU, "
                "%.1f %% of a core; launcher %.3f s CPU, %.1f %% of a core (target at most 2 x)\n",
                bench::start_frames + bench::idle_frames, bench::xvfb_rounds, runs.display.c_str(),
                bench::median(runs.bare.whole_cpu), 100 * runs.bare.whole_rate(), bench::median(runs.ours.whole_cpu),
                100 * runs.ours.whole_rate());
    std::printf("whole run: %.2f x bare sdl\n", runs.ours.whole_rate() / runs.bare.whole_rate());
}

} // namespace

int main(int argc, char** argv)
{
    return bench::xvfb_benchmark(argc, argv, false, report);
}
