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

// Rounds of the launcher and the bare program, medians taken from them.
constexpr int xvfb_rounds = 7;

// The whole main of such a benchmark. Runs the bare program when the
// arguments ask for it ("--bare" and a frame count). Otherwise runs
// xvfb_rounds rounds of the launcher beside the bare program, each a long
// run (the start and the idle frames) and, with `with_starts`, a short one
// (the start alone) before it, and hands them to `report`. The launcher is
// the one beside this program's folder, or argv[1]. Ends the benchmark with
// a message when a run fails. Returns main's exit code.
int xvfb_benchmark(int argc, char** argv, bool with_starts, void (*report)(const XvfbRounds& runs));

} // namespace bench

#endif
