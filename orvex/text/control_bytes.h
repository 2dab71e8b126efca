#ifndef ORVEX_TEXT_CONTROL_BYTES_H
#define ORVEX_TEXT_CONTROL_BYTES_H

#include <string_view>

namespace orvex {

// True when the text holds a byte below 0x20 (line feed, carriage return,
// tab, ...) or 0x7F. A value with one cannot go into a line-based record:
// a file name holding a line feed would forge a line of its own.
inline bool has_control_byte(std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

} // namespace orvex

#endif
