// What an idle launcher window costs: the CPU time (user and system, its
// children included) of the launcher's window run left on its main screen
// for KV3_LAUNCHER_FRAMES frames (300 when unset), beside a bare SDL program
// that opens the same window, clears and presents it at the same pace for
// the same frames. The launcher runs twice: as it is, and with the main
// row's UPDATE ALL button pulsing. Runs are interleaved; medians are shown.
// Targets: at most 2 x the bare program still, at most 4 x pulsing.
//
// Usage: bench_launcher_idle [path to kv3launcher]
// Runs under SDL's offscreen driver unless SDL_VIDEO_DRIVER is set (say x11
// under xvfb-run), which is then passed on with DISPLAY.
#include "bench/support/launcher_child.h"
#include "bench/bench_support.h"
#include "ui/pass_wait.h"
#include "ui/ui_renderer.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int rounds = 5;
constexpr int default_frames = 300;
// The launcher's window size without a settings file or --window.
constexpr int window_width = 1280;
constexpr int window_height = 720;

// The peer: the launcher's window, renderer and pacing, drawing nothing
// but the clear colour.
int bare_window(int frames)
{
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        return 1;
    }
    sdlfe::ask_for_no_depth_buffer();
    SDL_Window* window = SDL_CreateWindow("Hexfall", window_width, window_height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY);
    SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, nullptr) : nullptr;
    if (renderer == nullptr) {
        return 1;
    }
    const bool vsync = SDL_SetRenderVSync(renderer, 1);
    for (int frame = 0; frame < frames; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        const std::uint64_t t0 = SDL_GetTicksNS();
        SDL_SetRenderDrawColor(renderer, 8, 8, 12, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        sdlfe::end_pass(sdlfe::PassWait{window, vsync, false, false}, t0);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// A copy of the program whose main row shows UPDATE ALL, as it does while
// updates wait, written as the launcher writes its buttons.
fs::path pulsing_copy(const fs::path& program, const fs::path& folder)
{
    const fs::path copy = folder / "pulsing";
    fs::create_directories(copy / "assets");
    fs::copy_file(program, copy / "kv3launcher");
    fs::copy(program.parent_path() / "assets" / "launcher", copy / "assets" / "launcher", fs::copy_options::recursive);
    const fs::path document = copy / "assets" / "launcher" / "ui" / "launcher.rml";
    std::string text = bench::read_text(document);
    const std::string row = R"m(<div class="main-row" buttons="row"></div>)m";
    const std::size_t at = text.find(row);
    if (at == std::string::npos) {
        std::fprintf(stderr, "%s has no main row\n", document.c_str());
        std::exit(1);
    }
    text.replace(at, row.size(),
                 R"m(<div class="main-row"><btn class="amber updates pulse"><fit class="label" least="11" keep="3" )m"
                 R"m(text="UPDATE ALL (2)"/></btn><btn class="flat"><fit class="label" least="11" keep="3" )m"
                 R"m(text="QUIT"/></btn></div>)m");
    std::ofstream(document, std::ios::binary | std::ios::trunc) << text;
    return copy / "kv3launcher";
}

// The launcher's own count of frames a second, from its statistics line.
double frames_a_second(const fs::path& out)
{
    const std::string text = bench::read_text(out);
    const std::size_t at = text.find(" frames, ");
    return at == std::string::npos ? 0.0 : std::strtod(text.c_str() + at + 9, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--bare") == 0) {
        return bare_window(bench::frames_from(argv[2], default_frames));
    }
    const char* limit = std::getenv("KV3_LAUNCHER_FRAMES");
    const int frames = bench::frames_from(limit, default_frames);
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path program =
        fs::canonical(argc > 1 ? fs::path(argv[1]) : self.parent_path().parent_path() / "kv3launcher");
    const fs::path folder = bench::work_folder("idle");
    if (folder.empty()) {
        return 1;
    }
    fs::create_directories(folder / "write");
    fs::create_directories(folder / "home");
    // No catalog fetch, and no count of a first install sent from every run:
    // the run stays on this machine as far as settings allow.
    std::ofstream(folder / "write" / "launcher-settings.json")
        << R"({"version": 1, "catalog_at_start": 0, "send_update_counts": 0})";
    const fs::path pulsing = pulsing_copy(program, folder);
    const fs::path out = folder / "out.txt";

    const std::vector<std::string> launcher_args = {"--write-dir", (folder / "write").string()};
    const std::vector<std::string> bare_env = bench::child_environment(folder);
    std::vector<std::string> launcher_env = bare_env;
    launcher_env.push_back("KV3_LAUNCHER_FRAMES=" + std::to_string(frames));
    std::vector<double> bare_cpu, still_cpu, pulse_cpu;
    std::vector<double> bare_load, still_load, pulse_load, still_fps, pulse_fps;
    for (int round = 0; round < rounds; ++round) {
        const bench::ChildUsage bare = bench::run_child(self.string(), {"--bare", std::to_string(frames)}, bare_env, out);
        const bench::ChildUsage still = bench::run_child(program.string(), launcher_args, launcher_env, out);
        still_fps.push_back(frames_a_second(out));
        const bench::ChildUsage pulse = bench::run_child(pulsing.string(), launcher_args, launcher_env, out);
        pulse_fps.push_back(frames_a_second(out));
        std::printf("round %d: bare %.2f s CPU in %.2f s, still %.2f s in %.2f s, pulsing %.2f s in %.2f s\n",
                    round + 1, bare.cpu_s, bare.wall_s, still.cpu_s, still.wall_s, pulse.cpu_s, pulse.wall_s);
        std::fflush(stdout);
        bare_cpu.push_back(bare.cpu_s);
        still_cpu.push_back(still.cpu_s);
        pulse_cpu.push_back(pulse.cpu_s);
        bare_load.push_back(100 * bare.cpu_s / bare.wall_s);
        still_load.push_back(100 * still.cpu_s / still.wall_s);
        pulse_load.push_back(100 * pulse.cpu_s / pulse.wall_s);
    }
    fs::remove_all(folder);

    const double bare = bench::median(bare_cpu);
    std::printf("%d frames a run, medians of %d runs (%s driver):\n", frames, rounds,
                std::getenv("SDL_VIDEO_DRIVER") != nullptr ? std::getenv("SDL_VIDEO_DRIVER") : "offscreen");
    std::printf("bare SDL program: %.3f s CPU, %.1f %% of a core\n", bare, bench::median(bare_load));
    std::printf("launcher, still: %.3f s CPU, %.1f %% of a core, %.1f frames a second (target at most 2 x)\n",
                bench::median(still_cpu), bench::median(still_load), bench::median(still_fps));
    std::printf("launcher, pulsing: %.3f s CPU, %.1f %% of a core, %.1f frames a second (target at most 4 x)\n",
                bench::median(pulse_cpu), bench::median(pulse_load), bench::median(pulse_fps));
    std::printf("pulsing: %.2f x bare sdl\n", bench::median(pulse_cpu) / bare);
    std::printf("idle: %.2f x bare sdl\n", bench::median(still_cpu) / bare);
    return 0;
}
