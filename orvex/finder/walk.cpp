#include "orvex/finder/private/walk.h"

#include "orvex/text/control_bytes.h"

#include <algorithm>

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

void Walk::add_report_line(std::string_view text)
{
    report += "  ";
    report += control_bytes_masked(text);
    report += '\n';
}

double Walk::fraction()
{
    if (archive == nullptr) {
        return shown;
    }
    const double read = static_cast<double>(std::max<std::int64_t>(archive->packed_bytes_read(), 0));
    const double part = read / static_cast<double>(std::max<std::uint64_t>(total, 1));
    shown = std::max(shown, part < 1.0 ? part : 1.0);
    return shown;
}

} // namespace orvex
