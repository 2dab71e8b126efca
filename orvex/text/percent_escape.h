#ifndef ORVEX_TEXT_PERCENT_ESCAPE_H
#define ORVEX_TEXT_PERCENT_ESCAPE_H

#include <string>
#include <string_view>

namespace orvex {

// The text with every byte but ASCII letters, digits and the bytes of `kept`
// written as "%" and two capital hex digits: a space is "%20", each byte of
// a multi-byte character is escaped on its own ("é" is "%C3%A9").
inline std::string percent_escaped(std::string_view text, std::string_view kept)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
                           || (byte != '\0' && kept.find(c) != std::string_view::npos);
        if (plain) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += hex[byte >> 4];
            escaped += hex[byte & 15];
        }
    }
    return escaped;
}

} // namespace orvex

#endif
