// How fast the launcher program starts and how little a hidden one works.
// Usage: bench_launcher_start [path to kv3launcher]
// Runs the program under SDL's offscreen video driver:
//  - a screenshot run, from starting the process to the picture written
//    (target: under 400 ms);
//  - a hidden window run of a fixed number of passes, its passes a second
//    taken from its frame line (target: at most 11).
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

// Runs the program with the extra variables; gives its standard output.
std::string run(const std::string& program, std::vector<std::string> args, const std::vector<std::string>& vars,
                const fs::path& folder)
{
    std::vector<std::string> env = {"SDL_VIDEO_DRIVER=offscreen", "SDL_AUDIO_DRIVER=dummy",
                                    "KV3_USUAL_FOLDER=" + (folder / "usual").string(),
                                    "HOME=" + (folder / "home").string(), "PATH=/usr/bin:/bin"};
    env.insert(env.end(), vars.begin(), vars.end());
    args.insert(args.begin(), {program, "--write-dir", (folder / "write").string()});
    std::vector<char*> argv, envp;
    for (std::string& word : args) argv.push_back(word.data());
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const std::string program = argc > 1 ? argv[1] : (fs::path(argv[0]).parent_path().parent_path() / "kv3launcher").string();
    const fs::path folder = fs::temp_directory_path() / ("kv3-bench-start-" + std::to_string(getpid()));
    fs::create_directories(folder / "write");

    std::vector<double> start_ms;
    for (int i = 0; i < 7; ++i) {
        const fs::path shot = folder / "shot.bmp";
        fs::remove(shot);
        const auto t0 = std::chrono::steady_clock::now();
        run(program, {"--launcher-shot", shot.string()}, {}, folder);
        const auto t1 = std::chrono::steady_clock::now();
        if (!fs::exists(shot)) {
            std::fprintf(stderr, "no picture written\n");
            return 1;
        }
        start_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::printf("process start to the picture written: median %.0f ms (target under 400 ms)\n", median(start_ms));

    struct HiddenRun {
        const char* name;
        std::vector<std::string> args;
    };
    const HiddenRun hidden_runs[] = {{"--hidden", {"--hidden"}}, {"a window nobody sees", {}}};
    for (const HiddenRun& hidden : hidden_runs) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::string out = run(program, hidden.args, {"KV3_LAUNCHER_FRAMES=30"}, folder);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const char* mark = "frames, ";
        const std::size_t at = out.find(mark);
        const double rate = at == std::string::npos ? 0.0 : std::strtod(out.c_str() + at + std::strlen(mark), nullptr);
        std::printf("%s: 30 passes in %.2f s, %.1f passes a second by its frame line (target at most 11)\n",
                    hidden.name, seconds, rate);
    }
    fs::remove_all(folder);
    return 0;
}
