// What the launcher holds in memory where a player's X server is: its
// resident memory (VmRSS) ten and a half seconds after its start, when it
// has been idle for ten seconds, beside a bare SDL program that opens the
// same window, clears and presents it at the same pace, both on an X server
// of the benchmark's own. Medians of interleaved rounds. Target at most 1.2 x.
//
// Usage: bench_idle_memory [path to kv3launcher]
#include "bench/support/bench_support.h"
#include "bench/support/xvfb_rounds.h"

#include <cstdio>

namespace {

void report(const bench::XvfbRounds& runs)
{
    const double bare = bench::median(runs.bare.resident);
    const double ours = bench::median(runs.ours.resident);
    std::printf("resident %.1f s after the start, medians of %d runs (x11 driver on Xvfb %s): bare SDL program "
                "%.1f MB, launcher %.1f MB (target at most 1.2 x)\n",
                bench::memory_at_s, bench::xvfb_rounds, runs.display.c_str(), bare / 1e6, ours / 1e6);
    std::printf("idle memory: %.2f x bare sdl\n", ours / bare);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::xvfb_benchmark(argc, argv, false, report);
}
