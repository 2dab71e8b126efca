#include "tests/orvex/sdl/kit_faces.h"

#include "orvex/sdl/faces/face_glyphs.h"
#include "orvex/sdl/text/font.h"
#include "orvex/sdl/text/font_impl.h"

#include "tests/support/ui_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orvex::sdl::Font;

std::size_t u16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::size_t{b.at(at)} << 8 | b.at(at + 1);
}

std::size_t u32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return u16(b, at) << 16 | u16(b, at + 2);
}

void put16(std::vector<std::uint8_t>& b, std::size_t at, std::size_t value)
{
    b.at(at) = static_cast<std::uint8_t>(value >> 8);
    b.at(at + 1) = static_cast<std::uint8_t>(value & 0xFF);
}

std::size_t table(const std::vector<std::uint8_t>& face, const std::string& tag)
{
    for (std::size_t i = 0; i < u16(face, 4); ++i) {
        const std::size_t record = 12 + 16 * i;
        if (std::string(face.begin() + static_cast<long>(record), face.begin() + static_cast<long>(record) + 4) == tag) {
            return u32(face, record + 8);
        }
    }
    ADD_FAILURE() << "no " << tag;
    return 0;
}

// The made face with short "loca" offsets: where a glyph's outline starts.
class BrokenOutlines : public testing::Test {
protected:
    void SetUp() override
    {
        face = kittest::file_bytes(kittest::made_faces() / "sans.ttf");
        ASSERT_TRUE(font.load(face.data(), face.size()));
        ASSERT_EQ(u16(face, table(face, "head") + 50), 0u) << "short loca offsets";
    }
    void TearDown() override { font.clear(); }

    int glyph(std::uint32_t code_point) const { return orvex::sdl::detail::glyph_of(*font.impl, code_point); }
    std::size_t loca_entry(int glyph) const { return table(face, "loca") + 2 * static_cast<std::size_t>(glyph); }
    std::size_t outline(int glyph) const { return table(face, "glyf") + 2 * u16(face, loca_entry(glyph)); }

    // Loads the changed face; what "text" draws, and its width at 2048.
    bool ink_of(const std::vector<std::uint8_t>& changed, const std::string& text, int* width = nullptr)
    {
        Font broken;
        EXPECT_TRUE(broken.load(changed.data(), changed.size()));
        canvas.clear({0, 0, 0, 255});
        broken.draw(canvas.renderer(), text, 40, 0xFFFFFFFFu, 20, 50, -1);
        const std::vector<std::uint8_t> pixels = canvas.pixels();
        if (width) {
            *width = broken.width(text, 2048);
        }
        broken.clear();
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            if (pixels[i] > 0) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::uint8_t> face;
    Font font;
    uitest::Canvas canvas{200, 100};
};

// A composite that names itself as its part would recurse for ever: it
// draws nothing, keeps its advance, and the glyphs beside it draw.
TEST_F(BrokenOutlines, ACompositeCycleDrawsNothing)
{
    const int y_dieresis = glyph(0x178);
    const std::size_t at = outline(y_dieresis);
    ASSERT_LT(static_cast<std::int16_t>(u16(face, at)), 0) << "a composite";
    std::vector<std::uint8_t> changed = face;
    put16(changed, at + 12, static_cast<std::size_t>(y_dieresis));
    int width = 0;
    EXPECT_FALSE(ink_of(changed, "\xC5\xB8", &width));
    EXPECT_EQ(width, font.width("\xC5\xB8", 2048));
    EXPECT_TRUE(ink_of(changed, "A\xC5\xB8"));
}

// An outline whose "loca" range leaves "glyf", or runs backwards, is no
// outline.
TEST_F(BrokenOutlines, AnOutlineOutsideGlyfDrawsNothing)
{
    const int a = glyph('A');
    std::vector<std::uint8_t> changed = face;
    put16(changed, loca_entry(a + 1), 0xFFFF);
    EXPECT_FALSE(ink_of(changed, "A"));
    EXPECT_TRUE(ink_of(changed, "V"));
    changed = face;
    put16(changed, loca_entry(a + 1), u16(face, loca_entry(a)) - 1);
    EXPECT_FALSE(ink_of(changed, "A"));
}

// Contour ends that go back, and a last contour of one point off the
// curve, would make stb_truetype read past the points it holds.
TEST_F(BrokenOutlines, ContoursThatBreakTheirListDrawNothing)
{
    const int o = glyph('o');
    const std::size_t at = outline(o);
    ASSERT_EQ(u16(face, at), 2u) << "two contours";
    std::vector<std::uint8_t> changed = face;
    put16(changed, at + 12, u16(face, at + 10));
    EXPECT_FALSE(ink_of(changed, "o"));
    EXPECT_TRUE(ink_of(changed, "V"));
}

// A character map whose segment sends its code points outside the table
// maps them to glyph 0; the other code points keep their glyphs.
TEST_F(BrokenOutlines, AMapSegmentOutsideItsTableMapsToGlyphZero)
{
    Font symbol;
    const std::vector<std::uint8_t> bytes = kittest::file_bytes(kittest::made_faces() / "symbol.ttf");
    ASSERT_TRUE(symbol.load(bytes.data(), bytes.size()));
    const std::size_t cmap = table(bytes, "cmap");
    const std::size_t subtable = cmap + u32(bytes, cmap + 8);
    ASSERT_EQ(u16(bytes, subtable), 4u);
    const std::size_t segments = u16(bytes, subtable + 6) / 2;
    // The segment that holds "A".
    std::size_t segment = 0;
    while (u16(bytes, subtable + 14 + 2 * segment) < 'A') {
        ++segment;
    }
    std::vector<std::uint8_t> changed = bytes;
    put16(changed, subtable + 16 + 6 * segments + 2 * segment, 0xFFFE);
    // Wrong search fields are set right rather than trusted.
    put16(changed, subtable + 8, 2);
    put16(changed, subtable + 10, 9);
    Font broken;
    ASSERT_TRUE(broken.load(changed.data(), changed.size()));
    EXPECT_EQ(orvex::sdl::detail::glyph_of(*broken.impl, 'A'), 0);
    EXPECT_EQ(orvex::sdl::detail::glyph_of(*broken.impl, 0x178), orvex::sdl::detail::glyph_of(*symbol.impl, 0x178));
    EXPECT_NE(orvex::sdl::detail::glyph_of(*broken.impl, 0x178), 0);
}

} // namespace
