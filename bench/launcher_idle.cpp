// What an idle launcher window costs: the CPU time (user and system, its
// children included) of the launcher's window run left on its main screen,
// beside a bare SDL program that opens the same window, clears and presents
// it at the same pace. The launcher runs twice: as it is, and with the main
// row's UPDATE ALL button pulsing. Runs are interleaved; medians are shown.
//
// The idle cost is what a program spends on KV3_LAUNCHER_FRAMES frames
// (600, ten seconds, when unset) after its start: each program runs once
// for a short count of frames that covers its start and once for that many
// frames more, and the idle cost is the difference. The launcher's start
// (its fonts and document, the Vulkan probe, one curl run for every release
// list it asks) happens once a run, whatever the window does afterwards;
// the whole runs are shown too.
// Targets: idle at most 2 x the bare program still, at most 4 x pulsing.
//
// Usage: bench_launcher_idle [path to kv3launcher]
// Runs under SDL's offscreen driver unless SDL_VIDEO_DRIVER is set (say x11
// under xvfb-run), which is then passed on with DISPLAY.
#include "bench/support/launcher_child.h"
#include "bench/support/bench_support.h"
#include "ui/pass_wait.h"
#include "ui/ui_renderer.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int rounds = 7;
constexpr int default_frames = 600;
// Frames that cover a start: the launcher's first frame comes after about a
// third of a second, its release lists are read within a second.
constexpr int start_frames = 180;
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

namespace {

// One program's runs: the short one (its start) and the long one (its start
// and the idle frames), each round's CPU seconds.
struct Runs {
    std::vector<double> start_cpu, whole_cpu, whole_load, fps;

    void add(const bench::ChildUsage& start, const bench::ChildUsage& whole)
    {
        start_cpu.push_back(start.cpu_s);
        whole_cpu.push_back(whole.cpu_s);
        whole_load.push_back(100 * whole.cpu_s / whole.wall_s);
    }
    double idle() const { return std::max(bench::median(whole_cpu) - bench::median(start_cpu), 1e-6); }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--bare") == 0) {
        return bare_window(bench::frames_from(argv[2], default_frames));
    }
    const int frames = bench::frames_from(std::getenv("KV3_LAUNCHER_FRAMES"), default_frames);
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path program =
        fs::canonical(argc > 1 ? fs::path(argv[1]) : self.parent_path().parent_path() / "kv3launcher");
    const fs::path folder = bench::work_folder("idle");
    if (folder.empty()) {
        return 1;
    }
    fs::create_directories(folder / "write");
    fs::create_directories(folder / "home");
    // No catalog fetch and no count of a first install sent from every run;
    // the release lists are read from a local file that lists none, so the
    // run stays on this machine and the main screen shows every game's card.
    std::ofstream(folder / "write" / "launcher-settings.json")
        << R"({"version": 1, "catalog_at_start": 0, "send_update_counts": 0})";
    std::ofstream(folder / "releases.json") << "[]";
    const fs::path pulsing = pulsing_copy(program, folder);
    const fs::path out = folder / "out.txt";

    const std::vector<std::string> launcher_args = {"--write-dir", (folder / "write").string()};
    const std::vector<std::string> bare_env = bench::child_environment(folder);
    const std::string releases = "file://" + (folder / "releases.json").string();
    auto launcher_env = [&](int count) {
        std::vector<std::string> env = bare_env;
        env.push_back("KV3_LAUNCHER_FRAMES=" + std::to_string(count));
        env.push_back("KV3_GAMES_API=" + releases);
        env.push_back("KV3_UPDATE_API=" + releases);
        return env;
    };
    const int whole_frames = start_frames + frames;
    Runs bare, still, pulse;
    auto run_launcher = [&](const fs::path& which, Runs& runs) {
        const bench::ChildUsage start = bench::run_child(which.string(), launcher_args, launcher_env(start_frames), out);
        const bench::ChildUsage whole = bench::run_child(which.string(), launcher_args, launcher_env(whole_frames), out);
        runs.fps.push_back(frames_a_second(out));
        runs.add(start, whole);
        return whole;
    };
    for (int round = 0; round < rounds; ++round) {
        const bench::ChildUsage bare_start =
            bench::run_child(self.string(), {"--bare", std::to_string(start_frames)}, bare_env, out);
        const bench::ChildUsage bare_whole =
            bench::run_child(self.string(), {"--bare", std::to_string(whole_frames)}, bare_env, out);
        bare.add(bare_start, bare_whole);
        const bench::ChildUsage still_whole = run_launcher(program, still);
        const bench::ChildUsage pulse_whole = run_launcher(pulsing, pulse);
        std::printf("round %d: %d frames: bare %.2f s CPU (start %.2f), still %.2f s (start %.2f), "
                    "pulsing %.2f s (start %.2f)\n",
                    round + 1, whole_frames, bare_whole.cpu_s, bare.start_cpu.back(), still_whole.cpu_s,
                    still.start_cpu.back(), pulse_whole.cpu_s, pulse.start_cpu.back());
        std::fflush(stdout);
    }
    fs::remove_all(folder);

    const double bare_idle = bare.idle();
    std::printf("%d idle frames after a start of %d, medians of %d runs (%s driver):\n", frames, start_frames,
                rounds, std::getenv("SDL_VIDEO_DRIVER") != nullptr ? std::getenv("SDL_VIDEO_DRIVER") : "offscreen");
    std::printf("bare SDL program: %.3f s CPU idle; the whole run %.3f s, %.1f %% of a core\n", bare_idle,
                bench::median(bare.whole_cpu), bench::median(bare.whole_load));
    std::printf("launcher, still: %.3f s CPU idle; the whole run %.3f s (%.2f x bare), %.1f %% of a core, "
                "%.1f frames a second (target at most 2 x idle)\n",
                still.idle(), bench::median(still.whole_cpu),
                bench::median(still.whole_cpu) / bench::median(bare.whole_cpu), bench::median(still.whole_load),
                bench::median(still.fps));
    std::printf("launcher, pulsing: %.3f s CPU idle; the whole run %.3f s (%.2f x bare), %.1f %% of a core, "
                "%.1f frames a second (target at most 4 x idle)\n",
                pulse.idle(), bench::median(pulse.whole_cpu),
                bench::median(pulse.whole_cpu) / bench::median(bare.whole_cpu), bench::median(pulse.whole_load),
                bench::median(pulse.fps));
    std::printf("pulsing: %.2f x bare sdl\n", pulse.idle() / bare_idle);
    std::printf("idle: %.2f x bare sdl\n", still.idle() / bare_idle);
    return 0;
}
