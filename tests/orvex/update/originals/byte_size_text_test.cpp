/*
 * Checks byte_size_text's decimal units: whole KB below one million bytes, MB with one decimal
 * below ten million, whole MB from there up to UINT64_MAX.
 */
#include "orvex/update/originals/byte_size_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace {

TEST(ByteSizeText, DecimalUnitsRoundedByTheirFormat)
{
    // Rounding follows the chosen format, so 9'999'999 reads 10.0 MB.
    const std::pair<std::uint64_t, std::string> cases[] = {
        {0, "0 KB"},
        {499, "0 KB"},
        {1500, "2 KB"},
        {999'999, "1000 KB"},
        {1'000'000, "1.0 MB"},
        {1'250'000, "1.2 MB"},
        {9'999'999, "10.0 MB"},
        {10'000'000, "10 MB"},
        {1'073'741'824, "1074 MB"},
        {UINT64_MAX, "18446744073710 MB"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(orvex::sdl::byte_size_text(bytes), text) << bytes;
    }
}

}  // namespace
