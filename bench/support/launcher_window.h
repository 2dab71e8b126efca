// The launcher's window on SDL's offscreen driver, drawn frame by frame as
// the main loop draws it, for the benchmarks that weigh a frame's cost.
#ifndef BENCH_SUPPORT_LAUNCHER_WINDOW_H
#define BENCH_SUPPORT_LAUNCHER_WINDOW_H

#include "screens/launcher.h"

#include <filesystem>
#include <functional>
#include <string>

namespace bench {

// SDL's offscreen video and dummy audio (unless the environment names
// others), SDL's video started, and a fresh work folder named after `name`
// with an empty write/ folder for the launcher; empty, with a message, when
// either fails.
std::filesystem::path start_offscreen(const std::string& name);

// The launcher's assets beside this benchmark program's build folder.
std::filesystem::path launcher_assets();

// Gives `launcher` its 1280x720 window, renderer, fonts and screens from
// `assets`, with vsync where the driver has it; false, with a message, when
// its screens cannot be drawn.
bool open_launcher_window(sdlfe::Launcher& launcher, const std::filesystem::path& assets);

// One pass of the main loop: the events taken, `before` (when given), then
// the model handed over, drawn, presented and the pass paced as a window in
// front is.
void launcher_frame(sdlfe::Launcher& launcher, const std::function<void()>& before = {});

} // namespace bench

#endif
