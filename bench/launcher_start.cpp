// How fast the launcher program starts and how little a hidden window works.
// Usage: bench_launcher_start [path to kv3launcher]
// Under SDL's offscreen video driver:
//  - a screenshot run, from starting the process to the picture written
//    (target: under 400 ms), beside a peer: a bare SDL program, started the
//    same way, that writes a blank picture of the same size; the ratio is
//    what the launcher's set-up and drawing cost over SDL's own start;
//  - the window run's end of a pass for a window that is hidden in a run
//    without --hidden (target: at most 11 passes a second), beside the same
//    window in a --hidden run, which is not waited for.
#include "bench/support/launcher_child.h"
#include "ui/run/pass_wait.h"

#include "bench/support/bench_support.h"

#include <SDL3/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench::median;

// Runs a program with the bench's clean environment; returns its standard
// output.
std::string run(const std::string& program, const std::vector<std::string>& args, const fs::path& folder)
{
    const fs::path out = folder / "out.txt";
    bench::run_child(program, args, bench::child_environment(folder), out);
    return bench::read_text(out);
}

// Median milliseconds from starting the program to its picture written.
double picture_ms(const std::string& program, const std::vector<std::string>& args, const fs::path& shot,
                  const fs::path& folder)
{
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
        fs::remove(shot);
        const auto t0 = Clock::now();
        run(program, args, folder);
        const auto t1 = Clock::now();
        if (!fs::exists(shot)) {
            std::fprintf(stderr, "%s wrote no picture\n", program.c_str());
            std::exit(1);
        }
        times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return bench::median(times);
}

// The peer: SDL started as the launcher starts it, and a blank picture of
// the launcher's size written through the same software renderer.
int peer_shot(const char* file)
{
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        return 1;
    }
    SDL_Surface* surface = SDL_CreateSurface(854, 480, SDL_PIXELFORMAT_XRGB8888);
    SDL_Renderer* renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (renderer == nullptr) {
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 20, 20, 30, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    const bool saved = SDL_SaveBMP(surface, file);
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(surface);
    SDL_Quit();
    return saved ? 0 : 1;
}

// Passes a second of a pass that only takes its events, as every pass
// does first, and ends as the window run's passes end, for a hidden window.
double passes_a_second(SDL_Window* window, bool hidden_run, int passes)
{
    const auto t0 = Clock::now();
    for (int i = 0; i < passes; ++i) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        sdlfe::end_pass(sdlfe::PassWait{window, false, hidden_run, false}, SDL_GetTicksNS());
    }
    return passes / std::chrono::duration<double>(Clock::now() - t0).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--peer-shot") == 0) {
        return peer_shot(argv[2]);
    }
    const fs::path self = fs::canonical("/proc/self/exe");
    const std::string program = argc > 1 ? argv[1] : (self.parent_path().parent_path() / "kv3launcher").string();
    const fs::path folder = bench::work_folder("start");
    if (folder.empty()) {
        return 1;
    }
    fs::create_directories(folder / "write");
    const fs::path shot = folder / "shot.bmp";

    const double ours = picture_ms(
        program, {"--write-dir", (folder / "write").string(), "--launcher-shot", shot.string()}, shot, folder);
    const double peer = picture_ms(self.string(), {"--peer-shot", shot.string()}, shot, folder);
    std::printf("process start to the picture written: launcher %.0f ms (target under 400 ms), "
                "bare SDL program %.0f ms, ratio %.2f\n",
                ours, peer, ours / peer);
    fs::remove_all(folder);

    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Hexfall", 854, 480, SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        return 1;
    }
    const double waited = passes_a_second(window, false, 20);
    const double unwaited = passes_a_second(window, true, 20);
    std::printf("a hidden window, run without --hidden: %.1f passes a second (target at most 11); "
                "the same in a --hidden run: %.1f passes a second, ratio %.2f\n",
                waited, unwaited, waited / unwaited);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
