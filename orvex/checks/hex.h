#ifndef ORVEX_CHECKS_HEX_H
#define ORVEX_CHECKS_HEX_H

#include <array>

namespace orvex {

namespace hex_detail {

constexpr std::array<signed char, 256> make_values()
{
    std::array<signed char, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 10; ++i) {
        values['0' + i] = static_cast<signed char>(i);
    }
    for (int i = 0; i < 6; ++i) {
        values['a' + i] = static_cast<signed char>(10 + i);
        values['A' + i] = static_cast<signed char>(10 + i);
    }
    return values;
}

// A table, not comparisons: checksums are random digits, and branching on
// each one costs more than the rest of reading a catalog's checksums.
inline constexpr std::array<signed char, 256> values = make_values();

} // namespace hex_detail

// The value of one hexadecimal digit in either case, or -1 when `c` is not one.
constexpr int hex_value(char c)
{
    return hex_detail::values[static_cast<unsigned char>(c)];
}

// The lower-case digit for a value from 0 to 15.
constexpr char lower_hex_digit(int value)
{
    return "0123456789abcdef"[value];
}

} // namespace orvex

#endif
