// When a download source of a game's original files is given up for the
// next one: a rule of four thresholds, and a watch that follows one source's
// download and tells, with a sentence for the log, when it is too slow or
// would take too long. The launcher and the kit's own downloads share them.
#ifndef ORVEX_ORIGINALS_SLOW_WATCH_H
#define ORVEX_ORIGINALS_SLOW_WATCH_H

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

namespace orvex {

// The thresholds; times are milliseconds since the source's download began.
struct SlowRule {
    std::int64_t after_ms = 0;          // no verdict before the source ran this long
    std::int64_t window_ms = 0;         // the speed is the average over this long
    std::int64_t bytes_per_second = 0;  // slower than this is left; 0 or less: never for speed
    std::int64_t max_ms = 0;            // ending later than this is left; 0 or less: never for length
};

// The watch of one source, fed with (milliseconds since its start, bytes so
// far) on every progress report. Once it has answered "leave", every later
// call answers the same and `words` says why.
struct SlowWatch {
    // `window_ms` is kept between 1 and `after_ms`. The last source of a
    // list is never left.
    SlowWatch(const SlowRule& rule, std::uint64_t expected_total, bool last_source);

    // True: leave this source; the sentence is in `words`. Samples are kept
    // at least 100 ms apart, about one window of them.
    bool judge(std::int64_t ms, std::uint64_t bytes);

    std::int64_t after_ms = 0;
    std::int64_t window_ms = 1;
    std::int64_t bytes_per_second = 0;
    std::int64_t max_ms = 0;
    std::uint64_t total = 0;
    bool last = false;
    bool decided = false;
    std::string words;
    // (milliseconds, bytes), oldest first.
    std::deque<std::pair<std::int64_t, std::uint64_t>> samples;
};

} // namespace orvex

// The two texts the watch's sentences are written with. They carry the
// launcher's names, and live with the watch so the kit's own downloads can
// write the same sentences.
namespace sdlfe::games {

// The speed in whole KB/s, rounded: 262144 -> "256 KB/s".
std::string speed_text(double bytes_per_second);

// Whole seconds as "30 s" (0 -> "0 s"), anything else as "1500 ms".
std::string duration_text(std::int64_t ms);

} // namespace sdlfe::games

#endif
