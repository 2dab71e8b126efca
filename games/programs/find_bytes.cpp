#include "games/programs/find_bytes.h"

#include <cstring>

#include <immintrin.h>

namespace sdlfe::games {

namespace {

constexpr std::size_t none = std::string_view::npos;

// The places from `from` on that the vector loops left, one at a time.
std::size_t find_from(std::string_view text, std::string_view needle, std::size_t from)
{
    const std::size_t found = text.substr(from).find(needle);
    return found == none ? none : from + found;
}

// Compares the needle whole at each place whose bit is set in `mask`, lowest
// first; the first and last bytes matched already.
template <typename Mask>
std::size_t check_places(Mask mask, const char* at, std::string_view needle)
{
    while (mask != 0) {
        const unsigned place = static_cast<unsigned>(__builtin_ctzll(mask));
        if (std::memcmp(at + place + 1, needle.data() + 1, needle.size() - 2) == 0) {
            return place;
        }
        mask &= mask - 1;
    }
    return none;
}

// SSE2 is part of every x86-64 CPU.
std::size_t find_16(std::string_view text, std::string_view needle)
{
    const std::size_t last = needle.size() - 1;
    const __m128i first_byte = _mm_set1_epi8(needle.front());
    const __m128i last_byte = _mm_set1_epi8(needle.back());
    const char* const data = text.data();
    std::size_t at = 0;
    for (; at + last + 16 <= text.size(); at += 16) {
        const __m128i firsts =
            _mm_cmpeq_epi8(first_byte, _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)));
        const __m128i lasts =
            _mm_cmpeq_epi8(last_byte, _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + last)));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(firsts, lasts)));
        if (mask != 0) {
            const std::size_t place = check_places(mask, data + at, needle);
            if (place != none) {
                return at + place;
            }
        }
    }
    return find_from(text, needle, at);
}

// Only this function uses AVX2, through the target attribute, so the
// program still runs on any x86-64 CPU; find_bytes checks the CPU first.
__attribute__((target("avx2"))) std::size_t find_32(std::string_view text, std::string_view needle)
{
    const std::size_t last = needle.size() - 1;
    const __m256i first_byte = _mm256_set1_epi8(needle.front());
    const __m256i last_byte = _mm256_set1_epi8(needle.back());
    const char* const data = text.data();
    std::size_t at = 0;
    for (; at + last + 32 <= text.size(); at += 32) {
        const __m256i firsts =
            _mm256_cmpeq_epi8(first_byte, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at)));
        const __m256i lasts =
            _mm256_cmpeq_epi8(last_byte, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + last)));
        const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(firsts, lasts)));
        if (mask != 0) {
            const std::size_t place = check_places(mask, data + at, needle);
            if (place != none) {
                return at + place;
            }
        }
    }
    return find_from(text, needle, at);
}

} // namespace

std::size_t find_bytes(std::string_view text, std::string_view needle)
{
    if (needle.size() < 2 || needle.size() > text.size()) {
        return text.find(needle);
    }
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide ? find_32(text, needle) : find_16(text, needle);
}

std::size_t find_bytes_16(std::string_view text, std::string_view needle)
{
    if (needle.size() < 2 || needle.size() > text.size()) {
        return text.find(needle);
    }
    return find_16(text, needle);
}

} // namespace sdlfe::games
