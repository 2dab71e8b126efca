#ifndef ORVEX_TEXT_UTF8_H
#define ORVEX_TEXT_UTF8_H

#include <cstdint>
#include <string>

namespace orvex {

// True for a byte that continues a UTF-8 character (10xxxxxx): a text cut
// before one would end inside a character.
inline bool utf8_continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Appends a code point in UTF-8: one byte below 0x80, two below 0x800, three
// below 0x10000, else four. Lone surrogates get the three-byte form, as if
// they were characters, so nothing of a text is dropped. Values up to 0x1FFFFF
// fit the four bytes.
inline void append_utf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        const char bytes[] = {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(bytes, 2);
    } else if (cp < 0x10000) {
        const char bytes[] = {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                              static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(bytes, 3);
    } else {
        const char bytes[] = {static_cast<char>(0xF0 | ((cp >> 18) & 0x07)),
                              static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
                              static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(bytes, 4);
    }
}

} // namespace orvex

#endif
