/*
 * Builds a 256-entry table at compile time, one remainder per leading byte value, then folds the
 * input through it one byte at a time.
 */
#include "games/crc32.h"

#include <array>

namespace sdlfe {

namespace {

constexpr std::uint32_t polynomial = 0x04C11DB7u;

constexpr std::array<std::uint32_t, 256> make_table()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t value = i << 24;
        for (int bit = 0; bit < 8; ++bit) {
            // Each step shifts left and subtracts the polynomial when the top bit falls out. For i
            // = 1 the bit reaches the top after seven shifts, so table[1] is the polynomial
            // itself.
            value = (value & 0x80000000u) != 0 ? (value << 1) ^ polynomial : value << 1;
        }
        table[i] = value;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> table = make_table();

} // namespace

std::uint32_t crc32(std::uint32_t start, std::string_view bytes)
{
    std::uint32_t crc = start;
    for (const char c : bytes) {
        // The top byte of crc, XORed with the byte, picks the entry. crc32(0, "\x01") is therefore
        // table[1].
        crc = (crc << 8) ^ table[((crc >> 24) ^ static_cast<unsigned char>(c)) & 0xFFu];
    }
    return crc;
}

} // namespace sdlfe
