/*
 * Computes MD5 of a whole byte string in memory. md5 runs md5_block over each full 64-byte block,
 * then builds one or two final blocks holding the tail, a 0x80 byte and the bit length, and writes
 * the four state words out as 16 bytes.
 */
#include "orvex/checks/sha256.h"

#include <cstring>

namespace orvex {

namespace {

// One word added in each of md5_block's 64 steps, indexed by the step.
constexpr std::uint32_t sine_constants[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Rotation amount for each step, a repeating set of four per group of 16; every value lies from 4
// to 23, so rotl's right shift by 32 - n stays below 32.
constexpr int shifts[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

inline std::uint32_t rotl(std::uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

void md5_block(std::uint32_t words[4], const unsigned char* block)
{
    std::uint32_t m[16];
    for (int i = 0; i < 16; ++i) {
        const unsigned char* p = block + 4 * i;
        // Message words are read little-endian from the block.
        m[i] = std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
               (std::uint32_t{p[3]} << 24);
    }
    std::uint32_t a = words[0], b = words[1], c = words[2], d = words[3];
    // Four groups of 16 steps, each with its own mixing function and word order; e.g. step 17 uses
    // g = (5*17+1) % 16 = 6.
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f = 0;
        int g = 0;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // Rotates the four working words one place, with b taking the newly mixed value.
        std::uint32_t next_d = c;
        c = b;
        b = b + rotl(a + f + sine_constants[i] + m[g], shifts[i]);
        a = d;
        d = next_d;
    }
    // The block's result is added to the state it started from.
    words[0] += a;
    words[1] += b;
    words[2] += c;
    words[3] += d;
}

} // namespace

void md5(const void* data, std::size_t size, unsigned char out[16])
{
    std::uint32_t words[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    const auto* in = static_cast<const unsigned char*>(data);
    std::size_t whole = size / 64;
    for (std::size_t i = 0; i < whole; ++i) {
        md5_block(words, in + 64 * i);
    }
    std::size_t rest = size - whole * 64;
    unsigned char pad[128] = {};
    if (rest != 0) {
        std::memcpy(pad, in + whole * 64, rest);
    }
    // The byte after the tail marks the message end; the 128-byte pad is zeroed, so the rest is
    // already zero.
    pad[rest] = 0x80;
    // The tail, the marker and an 8-byte length fit in one block only when rest < 56: rest 55 ends
    // the marker at byte 56, but rest 56 needs a second block.
    std::size_t pad_blocks = rest < 56 ? 1 : 2;
    std::uint64_t bits = static_cast<std::uint64_t>(size) * 8;
    for (int i = 0; i < 8; ++i) {
        // The bit count goes little-endian into the last 8 bytes of the final pad block.
        pad[pad_blocks * 64 - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    for (std::size_t i = 0; i < pad_blocks; ++i) {
        md5_block(words, pad + 64 * i);
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Each state word is written low byte first.
            out[4 * i + j] = static_cast<unsigned char>(words[i] >> (8 * j));
        }
    }
}

} // namespace orvex
