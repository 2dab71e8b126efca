// What the in-game menu costs a game's frame: the sample game at 1920 x 1080
// with its menu open and drawn again every frame (its keeps-running hook
// answers otherwise each frame, so the header changes), beside frames that
// only upload and blend an unchanged picture of that size over the same
// game frame. Both draw the game's moving frame and present it. CPU time
// (every thread of the process), interleaved rounds, medians.
//
//   bench_menu_frame [FRAMES]     (FRAMES a run, 120 when not given)
//
// Runs under SDL's offscreen driver unless SDL_VIDEO_DRIVER is set.
// Target: at most 2 x the picture upload.
#include "bench/support/bench_support.h"
#include "orvex/menu/game_menu.h"
#include "tests/support/kit_sample_menu.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

namespace {

constexpr int rounds = 7;
constexpr int default_frames = 120;
constexpr int width = 1920;
constexpr int height = 1080;

double cpu_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// One run of `frames` frames, its CPU time added to `times`.
bool timed(std::vector<double>& times, const std::function<bool()>& run)
{
    const double start = cpu_seconds();
    const bool ok = run();
    times.push_back(cpu_seconds() - start);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = bench::frames_from(argc > 1 ? argv[1] : nullptr, default_frames);
    if (std::getenv("SDL_VIDEO_DRIVER") == nullptr) {
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
    }
    // A test run of the kit: no sounds, no network, no corner note.
    setenv("HEXFALL_KIT_TEST", "1", 1);
    const std::filesystem::path folder = bench::work_folder("menu-frame");
    if (folder.empty()) {
        return 1;
    }
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        std::filesystem::remove_all(folder);
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow(kv3test::kSampleName, width, height, 0);
    SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, nullptr) : nullptr;
    if (renderer == nullptr) {
        std::fprintf(stderr, "the window: %s\n", SDL_GetError());
        SDL_Quit();
        std::filesystem::remove_all(folder);
        return 1;
    }

    kv3test::SampleMenuSetup setup;
    setup.data_folder = (folder / "data").string();
    setup.files_folder = (folder / "game").string();
    setup.log_file = (folder / "data" / "logs" / "sample.log").string();
    setup.entries = {"Sound test", "Credits"};
    setup.unavailable_entry = "Multiplayer";
    setup.unavailable_note = "Nicht verf\xC3\xBC" "gbar: der Server antwortet nicht";
    bool ok = true;
    bool running = false;
    {
        kv3test::SampleScreen screen(renderer);
        orvex::sdl::MenuFrame seen;
        orvex::sdl::GameMenu menu(kv3test::sample_menu_hooks(
                                      setup, window,
                                      [&](const orvex::sdl::MenuFrame& picture) {
                                          seen = picture;
                                          ok = screen.take(picture) && ok;
                                      },
                                      [&running] { return running = !running; }),
                                  orvex::sdl::Theme{});
        menu.open();
        std::uint64_t frame = 0;
        // One frame of the game on `shown`: its own frame, the picture the
        // callback gives, blended over it, presented.
        auto game_frame = [&](kv3test::SampleScreen& shown, const std::function<void()>& picture) {
            shown.draw_game(frame++);
            picture();
            shown.blend();
            return SDL_RenderPresent(renderer);
        };

        // The peer's picture: the menu's, kept still.
        ok = game_frame(screen, [&] { menu.frame(); }) && ok;
        std::vector<std::uint8_t> still(static_cast<std::size_t>(seen.pitch) * static_cast<std::size_t>(seen.height));
        if (seen.pixels != nullptr) {
            std::memcpy(still.data(), seen.pixels, still.size());
        }
        orvex::sdl::MenuFrame picture{still.data(), seen.width, seen.height, seen.pitch, 0};
        kv3test::SampleScreen peer_screen(renderer);

        const std::uint64_t serial_before = seen.serial;
        std::vector<double> ours;
        std::vector<double> peers;
        const bench::Medians order = bench::interleaved(
            rounds,
            [&] {
                return timed(peers, [&] {
                    bool fine = true;
                    for (int i = 0; i < frames; ++i) {
                        ++picture.serial;  // a new upload every frame
                        fine = game_frame(peer_screen, [&] { fine = peer_screen.take(picture) && fine; }) && fine;
                    }
                    return fine && seen.pixels != nullptr;
                });
            },
            [&] {
                return timed(ours, [&] {
                    bool fine = true;
                    for (int i = 0; i < frames; ++i) {
                        fine = game_frame(screen, [&] { menu.frame(); }) && fine;
                    }
                    return fine && ok;
                });
            });
        const std::uint64_t drawn = seen.serial - serial_before;
        if (!order.ok || drawn != static_cast<std::uint64_t>(rounds) * static_cast<std::uint64_t>(frames)) {
            std::fprintf(stderr, "a run failed (%llu menu pictures drawn): %s\n",
                         static_cast<unsigned long long>(drawn), SDL_GetError());
            ok = false;
        } else {
            const double our_median = bench::median(ours);
            const double peer_median = bench::median(peers);
            std::printf("%d x %d, %d frames a run, %d rounds, %s renderer\n", width, height, frames, rounds,
                        SDL_GetRendererName(renderer));
            std::printf("the menu drawn every frame: %.3f s CPU (%.2f ms a frame)\n", our_median,
                        our_median * 1000.0 / frames);
            std::printf("an unchanged picture uploaded every frame: %.3f s CPU (%.2f ms a frame)\n", peer_median,
                        peer_median * 1000.0 / frames);
            std::printf("menu frame: %.2f x picture upload\n", our_median / peer_median);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    std::filesystem::remove_all(folder);
    return ok ? 0 : 1;
}
