// For the two CUE sheet readers and their tests only: the words, numbers and
// times of a sheet's lines, and the bounds both readers keep.
#ifndef ORVEX_FINDER_PRIVATE_CUE_WORDS_H
#define ORVEX_FINDER_PRIVATE_CUE_WORDS_H

#include "orvex/text/saturating.h"

#include <climits>
#include <cstddef>
#include <string_view>

namespace orvex {

// A CD holds at most 99 tracks; a sheet with more is no disc's.
inline constexpr std::size_t kMostCueTracks = 99;

// A longer FILE name reads as none: each track keeps a copy of its file's
// name, and a sheet with one huge name and thousands of TRACK lines would
// otherwise ask for gigabytes.
inline constexpr std::size_t kMostCueNameBytes = 4096;

// Space, tab, line feed, vertical tab, form feed and carriage return.
inline bool is_cue_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The next word of `rest` after its white space, up to the next white space,
// and `rest` moved past it; empty when only white space is left.
inline std::string_view next_cue_word(std::string_view& rest)
{
    std::size_t at = 0;
    while (at < rest.size() && is_cue_space(rest[at])) {
        ++at;
    }
    std::size_t end = at;
    while (end < rest.size() && !is_cue_space(rest[end])) {
        ++end;
    }
    const std::string_view word = rest.substr(at, end - at);
    rest.remove_prefix(end);
    return word;
}

// A whole number read as "%d" begins one (white space, a sign, decimal
// digits), and `text` moved past it. False, with `text` as it was, when no
// digit comes or the number lies outside int's range: such a number is not
// taken at its nearest end, it is not read at all.
inline bool read_cue_int(std::string_view& text, int& value)
{
    std::string_view rest = text;
    long long number = 0;
    if (!read_saturated(rest, number) || number < INT_MIN || number > INT_MAX) {
        return false;
    }
    value = static_cast<int>(number);
    text = rest;
    return true;
}

// A time "m:s:f" as three whole numbers, each read by read_cue_int, with a
// colon straight after the first and the second; what follows the third is
// not looked at. No range is checked.
inline bool read_cue_time(std::string_view text, int& minutes, int& seconds, int& frames)
{
    const auto colon = [&text] {
        if (!text.starts_with(':')) {
            return false;
        }
        text.remove_prefix(1);
        return true;
    };
    return read_cue_int(text, minutes) && colon() && read_cue_int(text, seconds) && colon() &&
           read_cue_int(text, frames);
}

} // namespace orvex

#endif
