/*
 * Decides when to leave a download source, from its progress samples. The constructor clamps the
 * window. judge keeps a queue of (time, bytes) samples about one window long. Past after_ms, judge
 * averages the speed from the oldest kept sample to now. It leaves when nothing came, when the
 * speed is under the floor, or when the projected end passes max_ms. The text helpers build the
 * sentence kept in words.
 */
#include "orvex/originals/slow_watch.h"

#include <cmath>
#include <cstdio>

namespace {

// A non-negative real number cut to a whole number, in decimal, whatever
// its size (no integer type is involved).
std::string whole_text(double value)
{
    char text[400];
    // Truncating first and printing with no decimals gives only digits. 400 characters hold the
    // largest double's 309 digits.
    std::snprintf(text, sizeof text, "%.0f", std::trunc(value));
    return text;
}

} // namespace

namespace sdlfe::games {

std::string speed_text(double bytes_per_second)
{
    // Adding 0.5 before truncating rounds to the nearest KB/s: 262144 / 1024 = 256.0, plus 0.5 is
    // 256.5, which prints "256 KB/s".
    return whole_text(bytes_per_second / 1024.0 + 0.5) + " KB/s";
}

std::string duration_text(std::int64_t ms)
{
    if (ms % 1000 == 0) {
        return std::to_string(ms / 1000) + " s";
    }
    return std::to_string(ms) + " ms";
}

} // namespace sdlfe::games

namespace orvex {

namespace {

// Samples closer together than this add nothing to the queue.
constexpr std::int64_t sample_spacing_ms = 100;

std::string limit_text(std::int64_t max_ms)
{
    // Whole minutes print as minutes: 600000 gives "10 min". 90000 falls through to duration_text
    // as "90 s".
    if (max_ms % 60000 == 0) {
        return std::to_string(max_ms / 60000) + " min";
    }
    return sdlfe::games::duration_text(max_ms);
}

} // namespace

SlowWatch::SlowWatch(const SlowRule& rule, std::uint64_t expected_total, bool last_source)
    : after_ms(rule.after_ms), window_ms(rule.window_ms), bytes_per_second(rule.bytes_per_second),
      max_ms(rule.max_ms), total(expected_total), last(last_source)
{
    // A window no longer than after_ms lets a verdict at after_ms already span a whole window.
    if (window_ms > after_ms) {
        window_ms = after_ms;
    }
    if (window_ms < 1) {
        window_ms = 1;
    }
}

bool SlowWatch::judge(std::int64_t ms, std::uint64_t bytes)
{
    if (decided) {
        return true;
    }
    // The last source, or a rule with neither a speed nor a length threshold, is never left.
    if (last || (bytes_per_second <= 0 && max_ms <= 0)) {
        return false;
    }
    // A time that went backwards is recorded all the same.
    if (samples.empty() || samples.back().first > ms || ms - samples.back().first >= sample_spacing_ms) {
        samples.emplace_back(ms, bytes);
    }
    // Drops the front sample while the next one is at or before the window start. The front then
    // stays the newest sample at or before ms - window_ms. For example, with a 10000 ms window at
    // ms 25000, samples at 14000 and 15000 drop 14000.
    while (samples.size() > 1 && samples[1].first <= ms - window_ms) {
        samples.pop_front();
    }
    if (ms < after_ms) {
        return false;
    }
    const auto& [front_ms, front_bytes] = samples.front();
    // No verdict until a kept sample lies a full window back.
    if (front_ms > ms - window_ms) {
        return false;
    }
    // Fewer bytes than the front sample count as nothing received.
    const double got = bytes > front_bytes ? static_cast<double>(bytes - front_bytes) : 0.0;
    const std::int64_t span_ms = ms - front_ms;
    const double speed = span_ms > 0 ? got * 1000.0 / static_cast<double>(span_ms) : 0.0;
    const std::string over = "over the last " + sdlfe::games::duration_text(window_ms);
    if (speed <= 0) {
        words = "nothing came " + over;
    } else if (bytes_per_second > 0 && speed < static_cast<double>(bytes_per_second)) {
        words = "too slow (" + sdlfe::games::speed_text(speed) + " " + over + ", under " +
                sdlfe::games::speed_text(static_cast<double>(bytes_per_second)) + " after " +
                sdlfe::games::duration_text(after_ms) + ")";
    } else if (max_ms > 0 && bytes < total) {
        // For example, 52428800 bytes left at 1048576 bytes per second is 50000 ms.
        const double remaining_ms = static_cast<double>(total - bytes) * 1000.0 / speed;
        if (static_cast<double>(ms) + remaining_ms <= static_cast<double>(max_ms)) {
            return false;
        }
        // Adding 0.999 rounds minutes up: 50000 ms is 0.83 min, which becomes 1.83 and prints "1".
        words = "would take about " + whole_text(remaining_ms / 60000.0 + 0.999) + " min more (" + sdlfe::games::speed_text(speed) +
                " " + over + "; more than " + limit_text(max_ms) + " in all)";
    } else {
        return false;
    }
    // Latched, so later calls return true at once with the same words.
    decided = true;
    return true;
}

} // namespace orvex
