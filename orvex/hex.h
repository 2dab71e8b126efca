#ifndef ORVEX_HEX_H
#define ORVEX_HEX_H

namespace orvex {

// The value of one hexadecimal digit in either case, or -1 when `c` is not one.
constexpr int hex_value(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The lower-case digit for a value from 0 to 15.
constexpr char lower_hex_digit(int value)
{
    return "0123456789abcdef"[value];
}

} // namespace orvex

#endif
