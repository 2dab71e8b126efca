// The rounds of the benchmarks that measure the launcher where a player's X
// server is: its window run on an X server of the benchmark's own (Xvfb,
// SDL's x11 driver), beside a bare SDL program that opens the same window,
// clears and presents it at the same pace. Which program goes first changes
// every round.
#ifndef BENCH_SUPPORT_XVFB_ROUNDS_H
#define BENCH_SUPPORT_XVFB_ROUNDS_H

#include "bench/support/idle_runs.h"

#include <string>

namespace bench {

// How long after its start a long run's resident memory is read: the
// launcher has then been idle for ten seconds.
constexpr double memory_at_s = 10.5;

// Both programs' runs, and the display they ran on.
struct XvfbRounds {
    IdleRuns bare, ours;
    std::string display;
};

// For main, before anything else: runs the bare program when the arguments
// ask for it ("--bare" and a frame count), giving its exit code; -1 for any
// other arguments.
int bare_window_run(int argc, char** argv);

// Runs `rounds` rounds of the launcher beside the bare program, each a long
// run (the start and the idle frames) and, with `with_starts`, a short one
// (the start alone) before it. The launcher is the one beside this program's
// folder, or argv[1]. Ends the benchmark with a message when a run fails.
XvfbRounds run_xvfb_rounds(int argc, char** argv, int rounds, bool with_starts);

} // namespace bench

#endif
