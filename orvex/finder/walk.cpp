#include "orvex/finder/private/walk.h"

namespace orvex {

namespace {

// In 64 bits: an installed copy's score of INT32_MAX ranks one above it.
std::int64_t rank_of(const Found& found)
{
    switch (found.kind) {
    case 1:
        return static_cast<std::int64_t>(found.score) + 1;
    case 2:
        return found.score;
    default:
        return 0;
    }
}

} // namespace

void Walk::keep_best(const Found& candidate)
{
    if (candidate.kind == 0 && best.kind == 0) {
        return;
    }
    if (rank_of(best) < rank_of(candidate)) {
        best = candidate;
    }
}

} // namespace orvex
