/*
 * Drives the launcher's own window inside this process for frame-cost benchmarks: start_offscreen
 * first (drivers, SDL video, work folder), then open_launcher_window, then launcher_frame once per
 * frame.
 */
#include "bench/support/launcher_window.h"

#include "bench/support/bench_support.h"
#include "ui/fonts/launcher_fonts.h"
#include "ui/run/pass_wait.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>

namespace bench {

std::filesystem::path start_offscreen(const std::string& name)
{
    // Overwrite 0 keeps any driver the environment already names.
    setenv("SDL_VIDEO_DRIVER", "offscreen", 0);
    setenv("SDL_AUDIO_DRIVER", "dummy", 0);
    const std::filesystem::path folder = work_folder(name);
    if (folder.empty() || !SDL_Init(SDL_INIT_VIDEO)) {
        std::fprintf(stderr, "no work folder or no video: %s\n", SDL_GetError());
        return {};
    }
    std::filesystem::create_directories(folder / "write");
    return folder;
}

std::filesystem::path launcher_assets()
{
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
    // For example, a program at build/bench/bench_x gives build/assets/launcher.
    return self.parent_path().parent_path() / "assets" / "launcher";
}

bool open_launcher_window(sdlfe::Launcher& launcher, const std::filesystem::path& assets)
{
    const sdlfe::LauncherFonts fonts = sdlfe::choose_launcher_fonts(assets.string());
    launcher.window = SDL_CreateWindow("Hexfall", 1280, 720, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY);
    launcher.renderer = launcher.window != nullptr ? SDL_CreateRenderer(launcher.window, nullptr) : nullptr;
    // The screens are set up before the renderer is checked, and attach_renderer runs only when a
    // renderer exists.
    if (!launcher.ui.init(assets.string(), fonts.title, fonts.body) || launcher.renderer == nullptr ||
        !launcher.ui.attach_renderer(launcher.renderer)) {
        std::fprintf(stderr, "the launcher's screens cannot be drawn from %s: %s\n", assets.c_str(), SDL_GetError());
        return false;
    }
    // Whether vsync was accepted decides how end_pass paces the pass.
    launcher.frames.paced_by_vsync = SDL_SetRenderVSync(launcher.renderer, 1);
    return true;
}

void launcher_frame(sdlfe::Launcher& launcher, const std::function<void()>& before)
{
    SDL_Event event;
    // Events are only drained, never handled.
    while (SDL_PollEvent(&event)) {
    }
    if (before) {
        before();
    }
    // Taken after `before`, so its work is not part of the paced pass.
    const std::uint64_t pass_start = SDL_GetTicksNS();
    launcher.refresh();
    launcher.ui.render();
    SDL_RenderPresent(launcher.renderer);
    sdlfe::end_pass(sdlfe::PassWait{launcher.window, launcher.frames.paced_by_vsync, false, false}, pass_start);
}

} // namespace bench
