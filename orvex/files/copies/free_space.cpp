/*
 * Holds one margin shared by every caller, which callers can change through the returned
 * reference, and tests a drive's available space against a size plus that margin.
 */
#include "orvex/files/copies/free_space.h"

#include <filesystem>
#include <limits>
#include <system_error>

namespace orvex {

namespace {

std::uint64_t margin = 67108864;

} // namespace

std::uint64_t& free_space_margin()
{
    return margin;
}

bool has_room(const std::string& folder, std::uint64_t bytes, std::uint64_t* needed, std::uint64_t* available)
{
    std::error_code ec;
    const std::filesystem::space_info space = std::filesystem::space(folder, ec);
    if (ec || bytes >= (std::uint64_t{1} << 63)) {
        return true;
    }
    // A margin set near the top of the range must not wrap the sum round.
    const std::uint64_t need = margin > std::numeric_limits<std::uint64_t>::max() - bytes
                                   ? std::numeric_limits<std::uint64_t>::max()
                                   : bytes + margin;
    // With the margin at max - 50 and bytes 100, need saturates to max, so only a drive reporting
    // max available passes.
    if (space.available >= need) {
        return true;
    }
    if (needed != nullptr) {
        *needed = need;
    }
    if (available != nullptr) {
        *available = space.available;
    }
    return false;
}

} // namespace orvex
