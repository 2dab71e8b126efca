// What the run loop counts and times of the frames it draws.
#ifndef SCREENS_FRAME_FIGURES_H
#define SCREENS_FRAME_FIGURES_H

#include <cstdint>

namespace sdlfe {

struct FrameFigures {
    std::uint64_t frames_drawn = 0;
    bool paced_by_vsync = false;
    // The window shows the last frame presented: no window event since
    // could have lost or resized it.
    bool frame_on_screen = false;
    double draw_sum = 0;
    double present_sum = 0;
    // A scripted run's frame limit; 0 for none.
    long frame_limit = 0;
    // the start time, SDL_GetTicksNS right after construction
    std::uint64_t start_ns = 0;
};

} // namespace sdlfe

#endif
