// The launcher's window runs beside a bare SDL program, as the idle
// benchmarks make them: the peer, a run of the launcher that stays on this
// machine, and the figures of both.
#ifndef BENCH_SUPPORT_IDLE_RUNS_H
#define BENCH_SUPPORT_IDLE_RUNS_H

#include "bench/support/launcher_child.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct SDL_Renderer;

namespace bench {

// The launcher's window size without a settings file or --window.
constexpr int window_width = 1280;
constexpr int window_height = 720;

// Frames that cover a start: the launcher's first frame comes after about
// half a second, its release lists are read within a second.
constexpr int start_frames = 180;
// Idle frames after the start: ten seconds at 60 a second.
constexpr int idle_frames = 600;

// What a paced window says on standard output once its first frame is
// presented, as the launcher says it.
inline constexpr const char* first_frame_line = "first frame shown";

// The launcher's window, renderer and pacing for `frames` frames, each drawn
// by `draw` before it is presented. Returns the exit code: 1 when the window
// cannot be made or `draw` fails.
int paced_window(int frames, const std::function<bool(SDL_Renderer*)>& draw);

// The peer: such a window drawing nothing but the clear colour.
int bare_window(int frames);

// Where the runs keep their files, and how the two programs are started.
struct IdleSetup {
    std::filesystem::path folder;
    // The launcher's arguments: its write folder, whose settings fetch no
    // catalog and send no counts.
    std::vector<std::string> launcher_args;
    // The bare program's environment (child_environment).
    std::vector<std::string> bare_env;
    // The launcher's: that one, its frame count, and release lists read
    // from a local file that lists none, so the main screen shows every
    // game's card as an online player's does.
    std::vector<std::string> launcher_env(int frames) const;
};

// Makes the folders and files of the runs inside `folder`.
IdleSetup prepare_idle_runs(const std::filesystem::path& folder);

// One program's runs, each round a short run (its start) and a long one
// (its start and the idle frames).
struct IdleRuns {
    std::vector<double> start_cpu, start_wall, whole_cpu, whole_wall, resident, fps;

    void add(const ChildUsage& start, const ChildUsage& whole);
    // CPU seconds a second of the idle frames alone: the medians' difference
    // of CPU over that of wall-clock time.
    double idle_rate() const;
    // CPU seconds a second over the whole long run, its start included.
    double whole_rate() const;
};

} // namespace bench

#endif
