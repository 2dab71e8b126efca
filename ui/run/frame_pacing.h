#ifndef UI_RUN_FRAME_PACING_H
#define UI_RUN_FRAME_PACING_H

#include <cstdint>
#include <string>

namespace sdlfe {

// How long one pass of the window run may take before it sleeps, in
// nanoseconds. Paced by vsync, it is 0.9 of the display's refresh period, so
// a frame is never shorter even where vsync does not block; 15 ms without a
// display mode or below 24 Hz (or a rate that is not a number), 1.8 ms above
// 500 Hz. Without vsync it is one period of frames_without_vsync a second
// (0 when that is not above 0: no sleep).
std::int64_t frame_budget_ns(bool paced_by_vsync, bool has_mode, float refresh_rate,
                             double frames_without_vsync);

// How long to sleep after a pass that started at `start_ns` when it is now
// `now_ns`: what is left of the budget, 0 when nothing is.
std::int64_t pacing_sleep_ns(std::int64_t start_ns, std::int64_t now_ns, std::int64_t budget_ns);

// The run's frame statistics line, with its line feed.
std::string frame_statistics_line(std::uint64_t frames, double seconds, double draw_sum_ms,
                                  double present_sum_ms, const char* renderer_name);

// The line that says how the frames were paced, with its line feed.
std::string pacing_line(bool paced_by_vsync, double frames_without_vsync);

} // namespace sdlfe

#endif
