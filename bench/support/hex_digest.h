#ifndef BENCH_SUPPORT_HEX_DIGEST_H
#define BENCH_SUPPORT_HEX_DIGEST_H

#include <string>

namespace bench {

// 64 hexadecimal digits made from `seed`, standing for a SHA-256 in the
// generated documents: the same seed gives the same digits.
inline std::string hex_digest(unsigned seed)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 64; ++i) {
        seed = seed * 1103515245u + 12345u;
        out.push_back(digits[(seed >> 16) & 15]);
    }
    return out;
}

} // namespace bench

#endif
