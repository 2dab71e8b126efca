#include "orvex/finder/private/sheet_budget.h"

namespace orvex {

bool SheetBudget::take(std::size_t sheets, std::size_t tracks, std::uint64_t bytes)
{
    // Each bound is compared with what is left of it: no sum can wrap.
    if (spent_ || sheets > kMostKeptSheets - sheets_ || tracks > kMostKeptTracks - tracks_ ||
        bytes > kMostKeptSheetBytes - bytes_) {
        spent_ = true;
        return false;
    }
    sheets_ += sheets;
    tracks_ += tracks;
    bytes_ += bytes;
    return true;
}

} // namespace orvex
