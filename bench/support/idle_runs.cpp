/*
 * Prepares and measures idle runs of the launcher: a paced SDL window loop that draws a frame,
 * presents it and waits via end_pass, plus the settings, release list and environment that a
 * launcher child needs to run offline. IdleRuns gathers the usage of each child's start and of its
 * whole run, and its rates are taken from medians of those samples.
 */
#include "bench/support/idle_runs.h"

#include "bench/support/bench_support.h"
#include "ui/run/pass_wait.h"
#include "ui/backends/ui_renderer.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace bench {

int paced_window(int frames, const std::function<bool(SDL_Renderer*)>& draw)
{
    // SDL3's SDL_Init returns true on success, so a false result ends the run before any window
    // exists.
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        return 1;
    }
    sdlfe::ask_for_no_depth_buffer();
    SDL_Window* window = SDL_CreateWindow("Hexfall", window_width, window_height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY);
    SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, nullptr) : nullptr;
    // A null renderer also covers a window that could not be made.
    if (renderer == nullptr) {
        return 1;
    }
    // Holds whether the renderer accepted vsync; this is handed to end_pass each frame.
    const bool vsync = SDL_SetRenderVSync(renderer, 1);
    int code = 0;
    for (int frame = 0; frame < frames; ++frame) {
        SDL_Event event;
        // Events are drained and dropped so the window keeps being serviced; none of them change
        // what is drawn.
        while (SDL_PollEvent(&event)) {
        }
        // Taken before drawing, so the time given to end_pass covers draw and present.
        const std::uint64_t t0 = SDL_GetTicksNS();
        if (!draw(renderer)) {
            code = 1;
            break;
        }
        SDL_RenderPresent(renderer);
        if (frame == 0) {
            std::printf("%s\n", first_frame_line);
            std::fflush(stdout);
        }
        sdlfe::end_pass(sdlfe::PassWait{window, vsync, false, false}, t0);
    }
    // The drawing's textures go with the renderer.
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return code;
}

int bare_window(int frames)
{
    return paced_window(frames, [](SDL_Renderer* renderer) {
        SDL_SetRenderDrawColor(renderer, 8, 8, 12, 255);
        return SDL_RenderClear(renderer);
    });
}

std::vector<std::string> IdleSetup::launcher_env(int frames) const
{
    const std::string releases = "file://" + (folder / "releases.json").string();
    std::vector<std::string> env = bare_env;
    env.push_back("KV3_LAUNCHER_FRAMES=" + std::to_string(frames));
    env.push_back("KV3_GAMES_API=" + releases);
    env.push_back("KV3_UPDATE_API=" + releases);
    return env;
}

IdleSetup prepare_idle_runs(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder / "write");
    std::filesystem::create_directories(folder / "home");
    std::ofstream(folder / "write" / "launcher-settings.json")
        << R"({"version": 1, "catalog_at_start": 0, "send_update_counts": 0})";
    // Both API variables in launcher_env point at this empty list, so the child finds no games and
    // no releases without any network.
    std::ofstream(folder / "releases.json") << "[]";
    IdleSetup setup;
    setup.folder = folder;
    setup.launcher_args = {"--write-dir", (folder / "write").string()};
    setup.bare_env = child_environment(folder);
    return setup;
}

void IdleRuns::add(const ChildUsage& start, const ChildUsage& whole)
{
    start_cpu.push_back(start.cpu_s);
    start_wall.push_back(start.wall_s);
    whole_cpu.push_back(whole.cpu_s);
    whole_wall.push_back(whole.wall_s);
    resident.push_back(whole.resident_bytes);
}

double IdleRuns::idle_rate() const
{
    // The start's median is subtracted from the whole run's median. For example, whole 0.5 s CPU
    // over 10.3 s and start 0.3 s over 0.3 s give 0.2 / 10.0 = 0.02 CPU per wall second. The
    // floors keep the quotient finite when the differences are zero or negative.
    const double cpu = std::max(median(whole_cpu) - median(start_cpu), 1e-6);
    const double wall = std::max(median(whole_wall) - median(start_wall), 1e-3);
    return cpu / wall;
}

double IdleRuns::whole_rate() const
{
    return median(whole_cpu) / std::max(median(whole_wall), 1e-3);
}

} // namespace bench
