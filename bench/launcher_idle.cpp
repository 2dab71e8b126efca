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
#include "ui/pass_wait.h"

#include <SDL3/SDL.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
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

namespace {

namespace fs = std::filesystem;

constexpr int rounds = 5;
constexpr int default_frames = 300;
// The launcher's window size without a settings file or --window.
constexpr int window_width = 1280;
constexpr int window_height = 720;

struct Usage {
    double cpu_s = 0;
    double wall_s = 0;
};

double seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Runs a program with the bench's clean environment, its standard output
// into out; returns its CPU time, its own children's included.
Usage run(const std::string& program, const std::vector<std::string>& args, const fs::path& folder,
          const std::vector<std::string>& extra_env, const fs::path& out)
{
    const char* driver = std::getenv("SDL_VIDEO_DRIVER");
    std::vector<std::string> env = {std::string("SDL_VIDEO_DRIVER=") + (driver != nullptr ? driver : "offscreen"),
                                    "SDL_AUDIO_DRIVER=dummy", "KV3_USUAL_FOLDER=" + (folder / "usual").string(),
                                    "HOME=" + (folder / "home").string(), "PATH=/usr/bin:/bin"};
    for (const char* name : {"DISPLAY", "XAUTHORITY"}) {
        if (const char* value = std::getenv(name)) {
            env.push_back(std::string(name) + "=" + value);
        }
    }
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    std::vector<std::string> words = args;
    words.insert(words.begin(), program);
    std::vector<char*> argv;
    std::vector<char*> envp;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    for (std::string& text : env) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage used{};
    wait4(child, &status, 0, &used);
    const auto t1 = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not end well (status %d)\n", program.c_str(), status);
        std::exit(1);
    }
    return {seconds(used.ru_utime) + seconds(used.ru_stime), std::chrono::duration<double>(t1 - t0).count()};
}

std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The peer: the launcher's window, renderer and pacing, drawing nothing
// but the clear colour.
int bare_window(int frames)
{
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        return 1;
    }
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
    std::string text = read_text(document);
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
    const std::string text = read_text(out);
    const std::size_t at = text.find(" frames, ");
    return at == std::string::npos ? 0.0 : std::strtod(text.c_str() + at + 9, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--bare") == 0) {
        return bare_window(std::atoi(argv[2]));
    }
    const char* limit = std::getenv("KV3_LAUNCHER_FRAMES");
    const int frames = limit != nullptr && std::atoi(limit) > 0 ? std::atoi(limit) : default_frames;
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path program =
        fs::canonical(argc > 1 ? fs::path(argv[1]) : self.parent_path().parent_path() / "kv3launcher");
    const fs::path folder = fs::temp_directory_path() / ("kv3-bench-idle-" + std::to_string(getpid()));
    fs::create_directories(folder / "write");
    fs::create_directories(folder / "home");
    // No catalog fetch: the run stays on this machine.
    std::ofstream(folder / "write" / "launcher-settings.json") << R"({"version": 1, "catalog_at_start": 0})";
    const fs::path pulsing = pulsing_copy(program, folder);
    const fs::path out = folder / "out.txt";

    const std::vector<std::string> launcher_args = {"--write-dir", (folder / "write").string()};
    const std::vector<std::string> launcher_env = {"KV3_LAUNCHER_FRAMES=" + std::to_string(frames)};
    std::vector<double> bare_cpu, still_cpu, pulse_cpu;
    std::vector<double> bare_load, still_load, pulse_load, still_fps, pulse_fps;
    for (int round = 0; round < rounds; ++round) {
        const Usage bare = run(self.string(), {"--bare", std::to_string(frames)}, folder, {}, out);
        const Usage still = run(program.string(), launcher_args, folder, launcher_env, out);
        still_fps.push_back(frames_a_second(out));
        const Usage pulse = run(pulsing.string(), launcher_args, folder, launcher_env, out);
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

    const double bare = median(bare_cpu);
    std::printf("%d frames a run, medians of %d runs (%s driver):\n", frames, rounds,
                std::getenv("SDL_VIDEO_DRIVER") != nullptr ? std::getenv("SDL_VIDEO_DRIVER") : "offscreen");
    std::printf("bare SDL program: %.3f s CPU, %.1f %% of a core\n", bare, median(bare_load));
    std::printf("launcher, still: %.3f s CPU, %.1f %% of a core, %.1f frames a second (target at most 2 x)\n",
                median(still_cpu), median(still_load), median(still_fps));
    std::printf("launcher, pulsing: %.3f s CPU, %.1f %% of a core, %.1f frames a second (target at most 4 x)\n",
                median(pulse_cpu), median(pulse_load), median(pulse_fps));
    std::printf("pulsing: %.2f x bare sdl\n", median(pulse_cpu) / bare);
    std::printf("idle: %.2f x bare sdl\n", median(still_cpu) / bare);
    return 0;
}
