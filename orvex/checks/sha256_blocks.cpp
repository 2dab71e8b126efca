#include "orvex/checks/sha256_blocks.h"

#include <atomic>

namespace orvex::detail {

namespace {

inline std::uint32_t rotr(std::uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

// The sums of rotations are written nested: rotr(rotr(x, 11) ^ x, 7) is
// rotr(x, 18) ^ rotr(x, 7). The same value, but x86 needs one copy of x
// instead of one per rotation, which the portable path notices.
inline std::uint32_t sigma0(std::uint32_t x)
{
    return rotr(rotr(x, 11) ^ x, 7) ^ (x >> 3);
}

inline std::uint32_t sigma1(std::uint32_t x)
{
    return rotr(rotr(x, 2) ^ x, 17) ^ (x >> 10);
}

inline std::uint32_t load_be32(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
           (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

// One round with the eight working words passed in rotated order, so that a
// run of eight calls needs no shuffling of variables: only d and h change.
// Majority is b ^ ((a ^ b) & (b ^ c)), and this round's a ^ b is the next
// round's b ^ c, so it is handed on in `bc`.
inline void round(std::uint32_t a, std::uint32_t b, std::uint32_t /* c, inside bc */, std::uint32_t& d,
                  std::uint32_t e, std::uint32_t f, std::uint32_t g, std::uint32_t& h,
                  std::uint32_t k_plus_w, std::uint32_t& bc)
{
    std::uint32_t ab = a ^ b;
    std::uint32_t t1 = h + rotr(rotr(rotr(e, 14) ^ e, 5) ^ e, 6) + (g ^ (e & (f ^ g))) + k_plus_w;
    std::uint32_t t2 = rotr(rotr(rotr(a, 9) ^ a, 11) ^ a, 2) + (b ^ (ab & bc));
    bc = ab;
    d += t1;
    h = t1 + t2;
}

std::atomic<bool> portable_forced{false};

} // namespace

void sha256_blocks_portable(std::uint32_t state[8], const unsigned char* data, std::size_t blocks)
{
    for (; blocks != 0; --blocks, data += 64) {
        // The message schedule lives in a ring of 16 words; from round 16 on
        // each word is renewed just before its round uses it.
        std::uint32_t w[16];
#pragma GCC unroll 16
        for (int i = 0; i < 16; ++i) {
            w[i] = load_be32(data + 4 * i);
        }
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        std::uint32_t bc = b ^ c;
        auto renew = [&w](int j) {
            w[j] += sigma0(w[(j + 1) & 15]) + w[(j + 9) & 15] + sigma1(w[(j + 14) & 15]);
            return w[j];
        };
#pragma GCC unroll 4
        for (int i = 0; i < 64; i += 16) {
            const std::uint32_t* k = sha256_round_constants + i;
            round(a, b, c, d, e, f, g, h, k[0] + (i == 0 ? w[0] : renew(0)), bc);
            round(h, a, b, c, d, e, f, g, k[1] + (i == 0 ? w[1] : renew(1)), bc);
            round(g, h, a, b, c, d, e, f, k[2] + (i == 0 ? w[2] : renew(2)), bc);
            round(f, g, h, a, b, c, d, e, k[3] + (i == 0 ? w[3] : renew(3)), bc);
            round(e, f, g, h, a, b, c, d, k[4] + (i == 0 ? w[4] : renew(4)), bc);
            round(d, e, f, g, h, a, b, c, k[5] + (i == 0 ? w[5] : renew(5)), bc);
            round(c, d, e, f, g, h, a, b, k[6] + (i == 0 ? w[6] : renew(6)), bc);
            round(b, c, d, e, f, g, h, a, k[7] + (i == 0 ? w[7] : renew(7)), bc);
            round(a, b, c, d, e, f, g, h, k[8] + (i == 0 ? w[8] : renew(8)), bc);
            round(h, a, b, c, d, e, f, g, k[9] + (i == 0 ? w[9] : renew(9)), bc);
            round(g, h, a, b, c, d, e, f, k[10] + (i == 0 ? w[10] : renew(10)), bc);
            round(f, g, h, a, b, c, d, e, k[11] + (i == 0 ? w[11] : renew(11)), bc);
            round(e, f, g, h, a, b, c, d, k[12] + (i == 0 ? w[12] : renew(12)), bc);
            round(d, e, f, g, h, a, b, c, k[13] + (i == 0 ? w[13] : renew(13)), bc);
            round(c, d, e, f, g, h, a, b, k[14] + (i == 0 ? w[14] : renew(14)), bc);
            round(b, c, d, e, f, g, h, a, k[15] + (i == 0 ? w[15] : renew(15)), bc);
        }
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

bool sha256_fast_path_available()
{
    static const bool available =
        __builtin_cpu_supports("sha") && __builtin_cpu_supports("sse4.1");
    return available;
}

void sha256_force_portable(bool portable)
{
    portable_forced.store(portable, std::memory_order_relaxed);
}

void sha256_blocks(std::uint32_t state[8], const unsigned char* data, std::size_t blocks)
{
    if (sha256_fast_path_available() && !portable_forced.load(std::memory_order_relaxed)) {
        sha256_blocks_sha_ni(state, data, blocks);
    } else {
        sha256_blocks_portable(state, data, blocks);
    }
}

} // namespace orvex::detail
