#ifndef ORVEX_TEXT_ASCII_LOWER_H
#define ORVEX_TEXT_ASCII_LOWER_H

#include <string>

namespace orvex {

// The text with ASCII capitals made small; every other byte, including the
// bytes of other scripts, stays as it is.
inline std::string ascii_lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

} // namespace orvex

#endif
