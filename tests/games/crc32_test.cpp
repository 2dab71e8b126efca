#include "games/crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(Crc32, CheckValuesOfTheUnreflectedForm)
{
    struct Case {
        std::string bytes;
        std::uint32_t crc;
    };
    const Case cases[] = {
        {"", 0},
        {"123456789", 0x89a1897fu},  // zlib's reflected, inverted CRC gives cbf43926 here
        {"abc", 0x2c17398cu},
        {std::string(1, '\0'), 0},  // a zero start and zero bytes stay zero: no initial inversion
        {"\xff", 0xb1f740b4u},      // the top bit of a byte goes in first
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sdlfe::crc32(0, c.bytes), c.crc) << '"' << c.bytes << '"';
    }
}

TEST(Crc32, AStartValueCarriesAnEarlierPieceOn)
{
    const std::string text = "Line one\nLine two\n";
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        EXPECT_EQ(sdlfe::crc32(sdlfe::crc32(0, text.substr(0, cut)), text.substr(cut)), sdlfe::crc32(0, text))
            << cut;
    }
}

} // namespace
