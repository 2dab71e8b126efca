#ifndef ORVEX_TEXT_ASCII_UPPER_H
#define ORVEX_TEXT_ASCII_UPPER_H

#include <string>

namespace orvex {

// The text with ASCII small letters made capitals; every other byte,
// including the bytes of other scripts, stays as it is.
inline std::string ascii_upper(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

} // namespace orvex

#endif
