/*
 * Formats a byte count in decimal KB or MB through snprintf into a fixed buffer, with the
 * precision chosen by size.
 */
#include "orvex/update/originals/byte_size_text.h"

#include <cstdio>

namespace orvex::sdl {

std::string byte_size_text(std::uint64_t bytes)
{
    const double megabytes = static_cast<double>(bytes) / 1e6;
    char text[64];
    if (megabytes < 1) {
        std::snprintf(text, sizeof text, "%.0f KB", static_cast<double>(bytes) / 1000);
    } else if (megabytes < 10) {
        // For example, 2,500,000 bytes is 2.5 megabytes and prints "2.5 MB".
        std::snprintf(text, sizeof text, "%.1f MB", megabytes);
    } else {
        std::snprintf(text, sizeof text, "%.0f MB", megabytes);
    }
    return text;
}

}  // namespace orvex::sdl
