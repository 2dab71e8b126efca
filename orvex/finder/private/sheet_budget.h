// For the file finder and its tests only.
#ifndef ORVEX_FINDER_PRIVATE_SHEET_BUDGET_H
#define ORVEX_FINDER_PRIVATE_SHEET_BUDGET_H

#include <cstddef>
#include <cstdint>

namespace orvex {

// The most one scan keeps of the CUE sheets it meets in archives, counted
// over the whole scan, nested archives included: a look keeps its sheets
// until its archive's last member; and the most those sheets give to disc
// images, whose candidates copy each audio track's file name. A few
// kilobytes of .tar.xz hold thousands of sheets; no disc set needs more
// than this of either.
inline constexpr std::size_t kMostKeptSheets = 256;
inline constexpr std::size_t kMostKeptTracks = 4096;
inline constexpr std::uint64_t kMostKeptSheetBytes = 4u << 20;

// What a scan has kept of sheets and their tracks so far, never given back.
// Once something did not fit, nothing more is taken, so that one report
// line can say that the rest is left out.
class SheetBudget {
public:
    // Counts `sheets` sheets, `tracks` tracks and `bytes` bytes as kept and
    // gives true, or gives false and keeps nothing more (also later) when
    // any of the three would pass its bound.
    // Example: after take(1, 99, 3000) 255 more sheets fit, the 257th not.
    bool take(std::size_t sheets, std::size_t tracks, std::uint64_t bytes);

    // True from the first refusal on.
    bool spent() const { return spent_; }

private:
    std::size_t sheets_ = 0;
    std::size_t tracks_ = 0;
    std::uint64_t bytes_ = 0;
    bool spent_ = false;
};

} // namespace orvex

#endif
