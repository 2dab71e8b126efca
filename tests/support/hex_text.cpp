/*
 * Turns bytes into lower-case hexadecimal text, high nibble first, so the byte 0x3c becomes "3c".
 */
#include "tests/support/hex_text.h"

namespace kv3test {

std::string to_hex(const unsigned char* bytes, std::size_t size)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xf];
    }
    return text;
}

} // namespace kv3test
