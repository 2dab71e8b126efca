#include "orvex/sdl/text/ink_pieces.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace orvex::sdl::detail {

namespace {

constexpr long draw_cost = 32;

// A box growing around inked pixels; empty until the first.
struct Box {
    int left = 0;
    int right = -1;
    int top = 0;
    int bottom = -1;

    bool empty() const { return right < left; }
    void add(const Box& other)
    {
        if (other.empty()) {
            return;
        }
        if (empty()) {
            *this = other;
            return;
        }
        left = std::min(left, other.left);
        right = std::max(right, other.right);
        top = std::min(top, other.top);
        bottom = std::max(bottom, other.bottom);
    }
    // What drawing it costs; nothing when there is nothing to draw.
    long cost() const
    {
        return empty() ? 0 : draw_cost + static_cast<long>(right - left + 1) * (bottom - top + 1);
    }
};

// The cheapest way to cut items 0 .. n - 1 (each a box) into groups of
// neighbours, a group costing what its joined box costs. The groups as
// [first, end) pairs.
std::vector<std::pair<std::size_t, std::size_t>> cheapest_groups(const std::vector<Box>& items)
{
    const std::size_t n = items.size();
    std::vector<long> best(n + 1, 0);
    std::vector<std::size_t> from(n + 1, 0);
    for (std::size_t end = 1; end <= n; ++end) {
        Box joined;
        best[end] = -1;
        for (std::size_t first = end; first-- > 0;) {
            joined.add(items[first]);
            const long cost = best[first] + joined.cost();
            if (best[end] < 0 || cost < best[end]) {
                best[end] = cost;
                from[end] = first;
            }
        }
    }
    std::vector<std::pair<std::size_t, std::size_t>> groups;
    for (std::size_t end = n; end > 0; end = from[end]) {
        groups.emplace_back(from[end], end);
    }
    return groups;
}

} // namespace

std::vector<InkPiece> ink_pieces(const std::vector<std::uint8_t>& coverage, int width, int height)
{
    auto inked = [&](int column, int row) {
        return coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column)]
               != 0;
    };
    // Runs of neighbouring inked columns, each with the rows its ink spans.
    std::vector<Box> runs;
    for (int column = 0; column < width; ++column) {
        Box ink;
        for (int row = 0; row < height; ++row) {
            if (inked(column, row)) {
                ink.add(Box{column, column, row, row});
            }
        }
        if (ink.empty()) {
            continue;
        }
        if (!runs.empty() && runs.back().right == column - 1) {
            runs.back().add(ink);
        } else {
            runs.push_back(ink);
        }
    }
    std::vector<InkPiece> pieces;
    for (const auto& [first_run, end_run] : cheapest_groups(runs)) {
        Box part;
        for (std::size_t i = first_run; i < end_run; ++i) {
            part.add(runs[i]);
        }
        // The part's rows, each with the columns its ink spans.
        std::vector<Box> rows;
        for (int row = part.top; row <= part.bottom; ++row) {
            Box ink;
            for (int column = part.left; column <= part.right; ++column) {
                if (inked(column, row)) {
                    ink.add(Box{column, column, row, row});
                }
            }
            rows.push_back(ink);
        }
        for (const auto& [first_row, end_row] : cheapest_groups(rows)) {
            Box band;
            for (std::size_t i = first_row; i < end_row; ++i) {
                band.add(rows[i]);
            }
            if (!band.empty()) {
                pieces.push_back({band.left, band.top, band.right - band.left + 1, band.bottom - band.top + 1});
            }
        }
    }
    return pieces;
}

} // namespace orvex::sdl::detail
