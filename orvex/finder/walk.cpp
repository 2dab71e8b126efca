#include "orvex/finder/private/walk.h"

#include "orvex/text/control_bytes.h"
#include "orvex/text/utf8.h"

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

// `text`, or when it is longer than `most` bytes (at least 5), its head and
// tail with "..." between, `most` bytes in all or a little less: a cut
// never splits a UTF-8 character.
std::string middle_cut(std::string text, std::size_t most)
{
    if (text.size() <= most) {
        return text;
    }
    std::size_t head = (most - 3) / 2;
    while (head > 0 && utf8_continuation(static_cast<unsigned char>(text[head]))) {
        --head;
    }
    std::size_t tail = text.size() - (most - 3 - (most - 3) / 2);
    while (tail < text.size() && utf8_continuation(static_cast<unsigned char>(text[tail]))) {
        ++tail;
    }
    return text.substr(0, head) + "..." + text.substr(tail);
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
    if (report_lines > kMostReportLines) {
        return;
    }
    ++report_lines;
    if (report_lines > kMostReportLines) {
        report += "  more lines are left out\n";
        return;
    }
    report += "  ";
    report += middle_cut(control_bytes_masked(text), kMostReportLineBytes);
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
