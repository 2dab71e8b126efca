#ifndef ORVEX_TEXT_SATURATING_H
#define ORVEX_TEXT_SATURATING_H

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace orvex {

// Numbers that come from outside (files, servers, the environment) are
// taken to the nearest end of their range instead of wrapping to small ones
// or overflowing.

constexpr std::uint64_t add_saturated(std::uint64_t a, std::uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

constexpr std::uint64_t multiply_saturated(std::uint64_t a, std::uint64_t b)
{
    return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// Reads a whole number as "%d" begins one (white space, a sign, decimal
// digits) and moves `text` past it; a number beyond the range of long long
// gives the nearest end. False, with `text` unchanged, when no digit comes.
inline bool read_saturated(std::string_view& text, long long& value)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) {
        ++at;
    }
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        ++at;
    }
    if (at >= text.size() || text[at] < '0' || text[at] > '9') {
        return false;
    }
    // Counted on the negative side, which reaches one further.
    long long number = 0;
    constexpr long long lowest = std::numeric_limits<long long>::min();
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const int digit = text[at] - '0';
        number = number < (lowest + digit) / 10 ? lowest : number * 10 - digit;
    }
    if (negative) {
        value = number;
    } else {
        value = number == lowest ? std::numeric_limits<long long>::max() : -number;
    }
    text.remove_prefix(at);
    return true;
}

// Reads a text that is nothing but ASCII digits (at least one) as a decimal
// number; one beyond 64 bits gives the largest. False, with `value`
// unchanged, for an empty text or any other byte ("-1", "1.0", "1e3", " 1").
inline bool read_digits_saturated(std::string_view text, std::uint64_t& value)
{
    if (text.empty()) {
        return false;
    }
    std::uint64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = add_saturated(multiply_saturated(number, 10), static_cast<std::uint64_t>(c - '0'));
    }
    value = number;
    return true;
}

// A float from a double: NaN gives 0, a value beyond float's range the
// nearest finite end.
inline float float_saturated(double value)
{
    if (std::isnan(value)) {
        return 0.0f;
    }
    if (value > FLT_MAX) {
        return FLT_MAX;
    }
    if (value < -FLT_MAX) {
        return -FLT_MAX;
    }
    return static_cast<float>(value);
}

// A fraction for a progress bar from a number that came from outside (a
// game program's answer): NaN and below 0 give 0, above 1 gives 1.
inline double fraction_0_to_1(double value)
{
    if (std::isnan(value) || value < 0) {
        return 0;
    }
    return value > 1 ? 1 : value;
}

} // namespace orvex

#endif
