// An update package's size as the menu words it.
#ifndef ORVEX_MENU_UPDATES_PACKAGE_MEGABYTES_H
#define ORVEX_MENU_UPDATES_PACKAGE_MEGABYTES_H

#include <cstdint>

namespace orvex::sdl {

// Whole megabytes, rounded to the nearest, at least 1: 1,499,999 bytes are
// 1 MB and 1,500,000 are 2. Worked out without adding first: a size near
// the top of 64 bits must not wrap round to a small one.
inline std::uint64_t package_megabytes(std::uint64_t bytes)
{
    const std::uint64_t megabytes = bytes / 1000000 + (bytes % 1000000 >= 500000 ? 1 : 0);
    return megabytes > 0 ? megabytes : 1;
}

} // namespace orvex::sdl

#endif
