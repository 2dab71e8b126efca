// What a game's page costs a frame with its WHAT'S NEW notes beside the same
// page without them, when the release's body is 4 MiB of Markdown as a code
// host could send it: frames of the launcher's window (1,000 a run unless
// given) on SDL's offscreen driver, each pass building the model, handing it
// to the UI, drawing and presenting, as the main loop does. The notes come
// the road a release list's do: read from a list text. The CPU time of this
// process (every thread) is measured; runs are interleaved and the medians
// shown.
// Target: at most 1.1 x.
//
// Usage: bench_notes_page [frames]
#include "bench/support/bench_support.h"
#include "bench/support/launcher_window.h"
#include "screens/launcher.h"
#include "upgrades/notes/release_notes.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int rounds = 7;
constexpr int default_frames = 1000;
constexpr std::size_t body_bytes = 4 << 20;

// Markdown as release notes are written: headings, list items with
// continuation lines, paragraphs, links and marks.
std::string body_of_notes(std::size_t bytes)
{
    std::string body;
    for (int section = 0; body.size() < bytes; ++section) {
        body += "## Changes in part " + std::to_string(section) + "\n\n";
        for (int item = 0; item < 6; ++item) {
            body += "- **Fixed** a crash when the window was resized while a download of `game-" +
                    std::to_string(item) + ".zip` ran\n  and the [status line](https://example.com/s) moved\n";
        }
        body += "\nThanks to everyone who reported these; the next release brings the rest of the "
                "saved_game fixes.\n\n";
    }
    return body;
}

double run_frames(sdlfe::Launcher& launcher, int frames)
{
    const double before = bench::cpu_seconds();
    for (int frame = 0; frame < frames; ++frame) {
        bench::launcher_frame(launcher);
    }
    return bench::cpu_seconds() - before;
}

void show_page(sdlfe::Launcher& launcher, bool notes)
{
    launcher.view.page.whats_new = notes;
    launcher.builder.build_screen();
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = bench::frames_from(argc > 1 ? argv[1] : nullptr, default_frames);
    const fs::path folder = bench::start_offscreen("notes-page");
    if (folder.empty()) {
        return 1;
    }

    sdlfe::LauncherOptions options;
    options.write_dir = (folder / "write").string();
    sdlfe::Launcher launcher(options);
    if (!bench::open_launcher_window(launcher, bench::launcher_assets())) {
        return 1;
    }

    // The main game's page, nothing installed: its notes are the newest
    // release's, read from a list as a code host sends it.
    const std::string list =
        "[{\"tag_name\": \"v2.0.0\", \"body\": " + upgrades::update::json_quote(body_of_notes(body_bytes)) + "}]";
    if (!upgrades::update::notes_from_text(list, &launcher.games[0].notes)) {
        std::fprintf(stderr, "the notes do not read\n");
        return 1;
    }
    launcher.view.page.game = 0;
    launcher.view.screen = sdlfe::Launcher::ScreenKind::game_page;
    for (const bool notes : {true, false}) {
        show_page(launcher, notes);
        run_frames(launcher, frames / 10);  // the first layout and the caches
    }

    std::vector<double> plain_cpu;
    std::vector<double> notes_cpu;
    for (int round = 0; round < rounds; ++round) {
        for (const bool second : {false, true}) {
            const bool notes = second == (round % 2 == 0);
            show_page(launcher, notes);
            run_frames(launcher, 2);  // the page's first layout is no frame of its own
            (notes ? notes_cpu : plain_cpu).push_back(run_frames(launcher, frames));
        }
        std::printf("round %d: plain page %.3f s CPU, notes page %.3f s CPU\n", round + 1, plain_cpu.back(),
                    notes_cpu.back());
        std::fflush(stdout);
    }
    show_page(launcher, true);
    const std::size_t page_lines = launcher.model().page_notes.size();
    std::error_code ignored;
    fs::remove_all(folder, ignored);

    const double plain = bench::median(plain_cpu);
    const double notes = bench::median(notes_cpu);
    std::printf("%d frames a run, medians of %d runs (%s driver, %s); a body of %zu bytes as listed, %zu bytes "
                "as kept, %zu lines on the page:\n",
                frames, rounds, std::getenv("SDL_VIDEO_DRIVER"),
                launcher.frames.paced_by_vsync ? "vsync" : "paced by the setting", body_bytes,
                launcher.games[0].notes.front().body.size(), page_lines);
    std::printf("plain page: %.1f us a frame; notes page: %.1f us a frame; target at most 1.1 x\n",
                1e6 * plain / frames, 1e6 * notes / frames);
    std::printf("notes page: %.2f x plain page\n", notes / plain);
    return 0;
}
