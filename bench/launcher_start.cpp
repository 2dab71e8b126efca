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
#include "ui/pass_wait.h"

#include "bench/bench_support.h"

#include <SDL3/SDL.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench::median;

// Runs a program with the bench's clean environment; returns its standard
// output.
std::string run(const std::string& program, const std::vector<std::string>& args, const fs::path& folder)
{
    std::vector<std::string> env = {"SDL_VIDEO_DRIVER=offscreen", "SDL_AUDIO_DRIVER=dummy",
                                    "KV3_USUAL_FOLDER=" + (folder / "usual").string(),
                                    "HOME=" + (folder / "home").string(), "PATH=/usr/bin:/bin"};
    std::vector<std::string> words = args;
    words.insert(words.begin(), program);
    std::vector<char*> argv, envp;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    for (std::string& text : env) envp.push_back(text.data());
    envp.push_back(nullptr);
    const fs::path out = folder / "out.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(child, &status, 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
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
    return median(times);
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
    // A folder of our own, made new: a guessable name in the shared temporary
    // folder could be someone else's, or a link to it.
    std::string pattern = (fs::temp_directory_path() / "kv3-bench-start-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder = pattern;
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
