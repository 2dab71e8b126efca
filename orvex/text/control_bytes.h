#ifndef ORVEX_TEXT_CONTROL_BYTES_H
#define ORVEX_TEXT_CONTROL_BYTES_H

#include <string>
#include <string_view>

namespace orvex {

// A byte below 0x20 (line feed, carriage return, tab, ...) or 0x7F.
inline bool is_control_byte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// True when the text holds such a byte. A value with one cannot go into a
// line-based record: a file name holding a line feed would forge a line of
// its own.
inline bool has_control_byte(std::string_view text)
{
    for (const char c : text) {
        if (is_control_byte(c)) {
            return true;
        }
    }
    return false;
}

// The text with each of those bytes written as '?', for a line shown to
// the player that quotes a name from outside: a line feed in an archive
// member's name cannot start a line of its own.
// Example: "a\nb\x7f" gives "a?b?".
inline std::string control_bytes_masked(std::string_view text)
{
    std::string shown(text);
    for (char& c : shown) {
        if (is_control_byte(c)) {
            c = '?';
        }
    }
    return shown;
}

} // namespace orvex

#endif
