#ifndef GAMES_METER_H
#define GAMES_METER_H

#include <cstdint>
#include <functional>

namespace sdlfe::games {

// The three progress hooks a background job hands to the install and
// original-file code, called from the job thread; a null hook is skipped.
struct Meter {
    // A download of known size runs; the bytes received so far.
    std::function<void(std::uint64_t)> sized;
    // A step without a byte count (checking, unpacking).
    std::function<void()> unsized;
    // The game's program installs what was downloaded.
    std::function<void()> setup;
};

} // namespace sdlfe::games

#endif
