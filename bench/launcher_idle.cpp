// What an idle launcher window costs: the CPU time (user and system, its
// children included) of the launcher's window run left on its main screen,
// beside a bare SDL program that opens the same window, clears and presents
// it at the same pace. The launcher runs twice: as it is, and with the main
// row's UPDATE ALL button pulsing. Runs are interleaved; medians are shown.
//
// The idle cost is what a program spends a second on idle_frames frames
// (ten seconds) after its start: each program runs once for a short count of
// frames that covers its start and once for that many frames more, and the
// idle cost is the difference of CPU time over the difference of wall-clock
// time. The launcher's start (its fonts and document, the Vulkan probe, one
// curl run for every release list it asks) happens once a run, whatever the
// window does afterwards; the whole runs are shown too.
// Targets: idle at most 2 x the bare program still, at most 4 x pulsing.
//
// Usage: bench_launcher_idle [path to kv3launcher]
// Runs under SDL's offscreen driver unless SDL_VIDEO_DRIVER is set (say x11
// under xvfb-run), which is then passed on with DISPLAY; bench_launcher_xvfb
// makes its own X server.
#include "bench/support/bench_support.h"
#include "bench/support/idle_runs.h"
#include "bench/support/launcher_child.h"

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
        return bench::bare_window(bench::frames_from(argv[2], bench::idle_frames));
    }
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path program =
        fs::canonical(argc > 1 ? fs::path(argv[1]) : self.parent_path().parent_path() / "kv3launcher");
    const fs::path folder = bench::work_folder("idle");
    if (folder.empty()) {
        return 1;
    }
    const bench::IdleSetup setup = bench::prepare_idle_runs(folder);
    const fs::path pulsing = pulsing_copy(program, folder);
    const fs::path out = folder / "out.txt";

    const int whole_frames = bench::start_frames + bench::idle_frames;
    bench::IdleRuns bare, still, pulse;
    auto run_launcher = [&](const fs::path& which, bench::IdleRuns& runs) {
        const bench::ChildUsage start =
            bench::run_child(which.string(), setup.launcher_args, setup.launcher_env(bench::start_frames), out);
        const bench::ChildUsage whole =
            bench::run_child(which.string(), setup.launcher_args, setup.launcher_env(whole_frames), out);
        runs.fps.push_back(frames_a_second(out));
        runs.add(start, whole);
        return whole;
    };
    for (int round = 0; round < rounds; ++round) {
        const bench::ChildUsage bare_start =
            bench::run_child(self.string(), {"--bare", std::to_string(bench::start_frames)}, setup.bare_env, out);
        const bench::ChildUsage bare_whole =
            bench::run_child(self.string(), {"--bare", std::to_string(whole_frames)}, setup.bare_env, out);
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

    const double bare_idle = bare.idle_rate();
    std::printf("%d idle frames after a start of %d, medians of %d runs (%s driver):\n", bench::idle_frames,
                bench::start_frames, rounds,
                std::getenv("SDL_VIDEO_DRIVER") != nullptr ? std::getenv("SDL_VIDEO_DRIVER") : "offscreen");
    std::printf("bare SDL program: %.1f %% of a core idle; the whole run %.3f s CPU, %.1f %% of a core\n",
                100 * bare_idle, bench::median(bare.whole_cpu), 100 * bare.whole_rate());
    std::printf("launcher, still: %.1f %% of a core idle; the whole run %.3f s CPU, %.1f %% of a core "
                "(%.2f x bare), %.1f frames a second (target at most 2 x idle)\n",
                100 * still.idle_rate(), bench::median(still.whole_cpu), 100 * still.whole_rate(),
                still.whole_rate() / bare.whole_rate(), bench::median(still.fps));
    std::printf("launcher, pulsing: %.1f %% of a core idle; the whole run %.3f s CPU, %.1f %% of a core "
                "(%.2f x bare), %.1f frames a second (target at most 4 x idle)\n",
                100 * pulse.idle_rate(), bench::median(pulse.whole_cpu), 100 * pulse.whole_rate(),
                pulse.whole_rate() / bare.whole_rate(), bench::median(pulse.fps));
    std::printf("pulsing: %.2f x bare sdl\n", pulse.idle_rate() / bare_idle);
    std::printf("idle: %.2f x bare sdl\n", still.idle_rate() / bare_idle);
    return 0;
}
