/*
 * Computes frame budgets and sleep lengths for the run loop, and formats its pacing and statistics
 * log lines, with no state kept between calls.
 */
#include "ui/run/frame_pacing.h"

#include <cmath>
#include <cstdio>

namespace sdlfe {

namespace {

// Budgets for an unknown refresh rate or one below 24 Hz, and for rates above 500 Hz.
constexpr std::int64_t slow_display_budget_ns = 15'000'000;
constexpr std::int64_t fast_display_budget_ns = 1'800'000;

std::string printed(const char* format, auto... values)
{
    // Longer lines are cut, since snprintf writes at most 511 characters plus a terminator.
    char line[512];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

} // namespace

std::int64_t frame_budget_ns(bool paced_by_vsync, bool has_mode, float refresh_rate,
                             double frames_without_vsync)
{
    if (!paced_by_vsync) {
        // The negated test also sends a rate that is not a number to no sleep; 60 frames a second
        // gives 16,666,666 ns.
        if (!(frames_without_vsync > 0)) {
            return 0;
        }
        return static_cast<std::int64_t>(1'000'000'000.0 / frames_without_vsync);
    }
    // The negated test also catches a rate that is not a number.
    if (!has_mode || !(refresh_rate >= 24.0f)) {
        return slow_display_budget_ns;
    }
    if (refresh_rate > 500.0f) {
        return fast_display_budget_ns;
    }
    // 0.9 of the refresh period: 60 Hz gives 15,000,000 ns and 144 Hz gives 6,250,000 ns.
    return static_cast<std::int64_t>(900'000'000.0 / static_cast<double>(refresh_rate));
}

std::int64_t pacing_sleep_ns(std::int64_t start_ns, std::int64_t now_ns, std::int64_t budget_ns)
{
    const std::int64_t spent = now_ns - start_ns;
    // A pass that used its whole budget or more gets 0, never a negative sleep.
    return spent < budget_ns ? start_ns + budget_ns - now_ns : 0;
}

std::string frame_statistics_line(std::uint64_t frames, double seconds, double draw_sum_ms,
                                  double present_sum_ms, const char* renderer_name)
{
    const double count = static_cast<double>(frames);
    // Zero frames divide by 1, and durations under 1 ms count as 1 ms, so no average divides by
    // zero.
    const double per = count > 0 ? count : 1.0;
    return printed("kv3: launcher: %d frames, %.1f a second; the draw %.2f ms, the present %.2f ms a frame (%s)\n",
                   static_cast<int>(frames), count / (seconds < 0.001 ? 0.001 : seconds), draw_sum_ms / per,
                   present_sum_ms / per, renderer_name != nullptr ? renderer_name : "-");
}

std::string pacing_line(bool paced_by_vsync, double frames_without_vsync)
{
    if (paced_by_vsync) {
        return "kv3: launcher: paced by vsync\n";
    }
    return printed("kv3: launcher: paced by a timed sleep to %d a second\n", static_cast<int>(frames_without_vsync));
}

} // namespace sdlfe
