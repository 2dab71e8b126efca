// What watching started games costs the window run: frames of the
// launcher's main screen (2,000 a run unless given) drawn in a window on
// SDL's offscreen driver, each pass watching the started games as the main
// loop does, with seven games in their slots (four still waiting for their
// first frame, two of those with a line in their ".status" file), beside the
// same frames with no game started. The CPU time of this process (user and
// system, every thread) is measured, and the main thread's alone beside it;
// runs are interleaved and the medians shown.
// Target: at most 1.1 x.
//
// Usage: bench_watching [frames]
// The games are this program started again with --hang: it sleeps until it
// is killed.
#include "bench/support/bench_support.h"
#include "bench/support/launcher_window.h"
#include "screens/launcher.h"

#include <SDL3/SDL.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int rounds = 5;
constexpr int default_frames = 2000;
constexpr int started_games = 7;
constexpr int waiting_games = 4;

struct Cost {
    double process_s = 0;  // every thread: the renderer's helpers too
    double main_s = 0;     // the main loop's thread alone
};

// The frames of one run, as a pass of the main loop makes them once the
// events are taken: watch the games, hand the model over, draw, present,
// and keep the run's pace. Both sides are paced as a window in front: the
// wait of a window behind a running game would only lower the games' side.
Cost run_frames(sdlfe::Launcher& launcher, int frames)
{
    const double process_before = bench::cpu_seconds(RUSAGE_SELF);
    const double main_before = bench::cpu_seconds(RUSAGE_THREAD);
    const std::function<void()> watch = [&launcher] { launcher.play_flow.watch_games(); };
    for (int frame = 0; frame < frames; ++frame) {
        bench::launcher_frame(launcher, watch);
    }
    return {bench::cpu_seconds(RUSAGE_SELF) - process_before, bench::cpu_seconds(RUSAGE_THREAD) - main_before};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--hang") == 0) {
        for (;;) {
            pause();
        }
    }
    const int frames = bench::frames_from(argc > 1 ? argv[1] : nullptr, default_frames);
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path folder = bench::start_offscreen("watching");
    if (folder.empty()) {
        return 1;
    }

    sdlfe::LauncherOptions options;
    options.write_dir = (folder / "write").string();
    // The waiting games stay waiting: no time-out within the runs.
    options.script.ready_ms = "1e12";
    sdlfe::Launcher launcher(options);
    if (!bench::open_launcher_window(launcher, bench::launcher_assets())) {
        return 1;
    }
    launcher.builder.build_screen();

    // The started games, kept aside while the runs without them go.
    std::array<sdlfe::RunningGame, started_games> games{};
    const std::string program = self.string();
    const char* hang[] = {program.c_str(), "--hang", nullptr};
    for (int i = 0; i < started_games; ++i) {
        sdlfe::RunningGame& game = games[static_cast<std::size_t>(i)];
        game.process = SDL_CreateProcess(hang, false);
        if (game.process == nullptr) {
            std::fprintf(stderr, "no game started: %s\n", SDL_GetError());
            return 1;
        }
        game.name = "Game " + std::to_string(i);
        game.started = SDL_GetTicksNS();
        game.first_frame = i >= waiting_games;
        game.catalog = i > 1;
        if (!game.first_frame) {
            game.ready_file = (folder / ("kv3-ready-" + std::to_string(i))).string();
            if (i % 2 == 1) {
                std::ofstream(game.ready_file + ".status") << "Loading the world " << i << "\n";
            }
        }
    }

    run_frames(launcher, frames / 10);  // settles the first layout and the caches
    std::vector<double> none_cpu;
    std::vector<double> seven_cpu;
    std::vector<double> none_main;
    std::vector<double> seven_main;
    for (int round = 0; round < rounds; ++round) {
        for (const bool second : {false, true}) {
            const bool with_games = second == (round % 2 == 0);
            if (with_games) {
                for (int i = 0; i < started_games; ++i) {
                    launcher.running.testing_slot(static_cast<std::size_t>(i)) =
                        std::move(games[static_cast<std::size_t>(i)]);
                }
            }
            const Cost cost = run_frames(launcher, frames);
            if (with_games) {
                for (int i = 0; i < started_games; ++i) {
                    games[static_cast<std::size_t>(i)] =
                        std::move(launcher.running.testing_slot(static_cast<std::size_t>(i)));
                    if (games[static_cast<std::size_t>(i)].process == nullptr) {
                        std::fprintf(stderr, "a started game ended during the run\n");
                        return 1;
                    }
                }
            }
            (with_games ? seven_cpu : none_cpu).push_back(cost.process_s);
            (with_games ? seven_main : none_main).push_back(cost.main_s);
        }
        std::printf("round %d: no games %.3f s CPU (main thread %.3f s), seven games %.3f s CPU (main thread "
                    "%.3f s)\n",
                    round + 1, none_cpu.back(), none_main.back(), seven_cpu.back(), seven_main.back());
        std::fflush(stdout);
    }

    for (sdlfe::RunningGame& game : games) {
        SDL_KillProcess(game.process, true);
        SDL_WaitProcess(game.process, true, nullptr);
        SDL_DestroyProcess(game.process);
        game = sdlfe::RunningGame{};
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);

    const double none = bench::median(none_cpu);
    const double seven = bench::median(seven_cpu);
    std::printf("%d frames a run, medians of %d runs (%s driver, %s):\n", frames, rounds,
                std::getenv("SDL_VIDEO_DRIVER"), launcher.frames.paced_by_vsync ? "vsync" : "paced by the setting");
    std::printf("no games: %.3f s CPU (%.1f us a frame), main thread %.3f s\n", none, 1e6 * none / frames,
                bench::median(none_main));
    std::printf("seven games, four waiting for their first frame: %.3f s CPU (%.1f us a frame), main thread "
                "%.3f s; target at most 1.1 x\n",
                seven, 1e6 * seven / frames, bench::median(seven_main));
    std::printf("main thread alone: %.2f x no games\n", bench::median(seven_main) / bench::median(none_main));
    std::printf("watching: %.2f x no games\n", seven / none);
    return 0;
}
