#include "orvex/checks/sha256_blocks.h"

#include <immintrin.h>

// Only this file uses the SHA and SSE4.1 instructions, through the target
// attribute below, so the rest of the program still runs on any x86-64 CPU;
// the caller checks sha256_fast_path_available() first.
#define ORVEX_SHA_TARGET __attribute__((target("sha,sse4.1")))

namespace orvex::detail {

namespace {

// Four rounds (group g, rounds 4g to 4g+3) with the message words in `w`.
// While they run, the schedule moves on: `next` gets its sigma1 half and
// `prev` its sigma0 half for the groups four and three steps ahead.
template <int g>
ORVEX_SHA_TARGET inline __attribute__((always_inline)) void
four_rounds(__m128i& abef, __m128i& cdgh, __m128i w, __m128i& next, __m128i& prev)
{
    __m128i msg = _mm_add_epi32(
        w, _mm_load_si128(reinterpret_cast<const __m128i*>(sha256_round_constants + 4 * g)));
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, msg);
    if constexpr (g >= 3 && g <= 14) {
        next = _mm_sha256msg2_epu32(_mm_add_epi32(next, _mm_alignr_epi8(w, prev, 4)), w);
    }
    msg = _mm_shuffle_epi32(msg, 0x0e);
    abef = _mm_sha256rnds2_epu32(abef, cdgh, msg);
    if constexpr (g >= 1 && g <= 12) {
        prev = _mm_sha256msg1_epu32(prev, w);
    }
}

} // namespace

ORVEX_SHA_TARGET
void sha256_blocks_sha_ni(std::uint32_t state[8], const unsigned char* data, std::size_t blocks)
{
    // Big-endian words of the block into the lanes.
    const __m128i byte_swap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);

    // The instructions want the state as ABEF and CDGH.
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    __m128i cdab = _mm_shuffle_epi32(dcba, 0xb1);
    __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1b);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xf0);

    for (; blocks != 0; --blocks, data += 64) {
        const __m128i abef_start = abef;
        const __m128i cdgh_start = cdgh;
        const auto* in = reinterpret_cast<const __m128i*>(data);
        __m128i m0 = _mm_shuffle_epi8(_mm_loadu_si128(in + 0), byte_swap);
        __m128i m1 = _mm_shuffle_epi8(_mm_loadu_si128(in + 1), byte_swap);
        __m128i m2 = _mm_shuffle_epi8(_mm_loadu_si128(in + 2), byte_swap);
        __m128i m3 = _mm_shuffle_epi8(_mm_loadu_si128(in + 3), byte_swap);

        four_rounds<0>(abef, cdgh, m0, m1, m3);
        four_rounds<1>(abef, cdgh, m1, m2, m0);
        four_rounds<2>(abef, cdgh, m2, m3, m1);
        four_rounds<3>(abef, cdgh, m3, m0, m2);
        four_rounds<4>(abef, cdgh, m0, m1, m3);
        four_rounds<5>(abef, cdgh, m1, m2, m0);
        four_rounds<6>(abef, cdgh, m2, m3, m1);
        four_rounds<7>(abef, cdgh, m3, m0, m2);
        four_rounds<8>(abef, cdgh, m0, m1, m3);
        four_rounds<9>(abef, cdgh, m1, m2, m0);
        four_rounds<10>(abef, cdgh, m2, m3, m1);
        four_rounds<11>(abef, cdgh, m3, m0, m2);
        four_rounds<12>(abef, cdgh, m0, m1, m3);
        four_rounds<13>(abef, cdgh, m1, m2, m0);
        four_rounds<14>(abef, cdgh, m2, m3, m1);
        four_rounds<15>(abef, cdgh, m3, m0, m2);

        abef = _mm_add_epi32(abef, abef_start);
        cdgh = _mm_add_epi32(cdgh, cdgh_start);
    }

    __m128i feba = _mm_shuffle_epi32(abef, 0x1b);
    __m128i dchg = _mm_shuffle_epi32(cdgh, 0xb1);
    dcba = _mm_blend_epi16(feba, dchg, 0xf0);
    hgfe = _mm_alignr_epi8(dchg, feba, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), dcba);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), hgfe);
}

} // namespace orvex::detail
