#include "tests/orvex/sdl/kit_faces.h"

#include "orvex/sdl/text/font.h"
#include "orvex/sdl/text/font_file.h"
#include "orvex/sdl/text/font_impl.h"
#include "orvex/sdl/text/text_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using orvex::sdl::Font;

// Every made face against fontTools' reading of it: whether it loads, its
// line height, the advances, and the kerning of three pairs. At px equal to
// the face's units per em a width is exact in font units, so a pair's
// width less its two advances is its kerning.
TEST(FontFaces, LoadMeasureAndKernAsFontToolsReadsThem)
{
    const char* letters[] = {"A", "V", "T", "o", "W", "a"};
    const char* pairs[] = {"AV", "To", "Wa"};
    const int pair_letters[][2] = {{0, 1}, {2, 3}, {4, 5}};
    for (const kittest::FaceReading& face : kittest::face_readings()) {
        SCOPED_TRACE(face.file);
        Font font;
        ASSERT_EQ(orvex::sdl::load_font_file(font, (kittest::made_faces() / face.file).string()), face.loads);
        EXPECT_EQ(font.loaded, face.loads);
        if (!face.loads) {
            continue;
        }
        const float height = 20.0f / static_cast<float>(face.units_per_em)
                             * static_cast<float>(face.ascent - face.descent + face.line_gap);
        EXPECT_EQ(font.line_height(20), static_cast<int>(std::ceil(height)));
        const int em = face.units_per_em;
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(font.width(letters[i], em), face.advances[static_cast<std::size_t>(i)]) << letters[i];
        }
        for (int i = 0; i < 3; ++i) {
            const int first = face.advances[static_cast<std::size_t>(pair_letters[i][0])];
            const int second = face.advances[static_cast<std::size_t>(pair_letters[i][1])];
            EXPECT_EQ(font.width(pairs[i], em) - first - second, face.kerning[static_cast<std::size_t>(i)])
                << pairs[i];
        }
    }
}

TEST(FontFaces, SystemFacesLoad)
{
    for (const std::string& path : {kittest::dejavu_sans, kittest::dejavu_bold, kittest::heros}) {
        SCOPED_TRACE(path);
        Font font;
        EXPECT_TRUE(orvex::sdl::load_font_file(font, path));
        EXPECT_GT(font.width("Hello", 16), 20);
        EXPECT_LT(font.width("Hello", 16), 60);
    }
}

// A face that is not loaded measures nothing and changes nothing.
TEST(FontFaces, WithoutAFaceTextIsUnmeasured)
{
    Font font;
    EXPECT_FALSE(font.loaded);
    EXPECT_EQ(font.width("Hello", 16), 0);
    EXPECT_EQ(font.line_height(16), 16);
    EXPECT_EQ(orvex::sdl::fit_text(font, "a long text", 16, 1, 0), "a long text");
    EXPECT_EQ(orvex::sdl::wrap_text(font, "one two three\nfour five", 16, 1),
              (std::vector<std::string>{"one two three", "four five"}));
    EXPECT_FALSE(orvex::sdl::load_font_file(font, ""));
    EXPECT_FALSE(orvex::sdl::load_font_file(font, "/nonexistent/face.ttf"));
}

// A failed load leaves no trace of the face before it.
TEST(FontFaces, AFailedLoadForgetsThePreviousFace)
{
    Font font;
    ASSERT_TRUE(orvex::sdl::load_font_file(font, kittest::dejavu_sans));
    ASSERT_GT(font.width("Hello", 16), 0);
    const std::uint8_t junk[] = {'O', 'T', 'T', 'O', 0, 0, 0, 0};
    EXPECT_FALSE(font.load(junk, sizeof junk));
    EXPECT_FALSE(font.loaded);
    EXPECT_EQ(font.width("Hello", 16), 0);
    EXPECT_FALSE(font.load(nullptr, 0));
    // Loading the face's own bytes again works.
    ASSERT_TRUE(orvex::sdl::load_font_file(font, kittest::dejavu_sans));
    const std::vector<std::uint8_t> own = font.impl->bytes;
    EXPECT_TRUE(font.load(font.impl->bytes.data(), font.impl->bytes.size()));
    EXPECT_EQ(font.impl->bytes, own);
}

TEST(FontFaces, WidthIsTheAdvanceNotTheInkAndScalesBack)
{
    Font font;
    ASSERT_TRUE(orvex::sdl::load_font_file(font, kittest::dejavu_sans));
    EXPECT_EQ(font.width("", 16), 0);
    // A space has no ink but its advance: 651 of 2048 units.
    EXPECT_EQ(font.width(" ", 2048), 651);
    const int at_one = font.width("Hello, world", 16);
    font.set_scale(2.0f);
    // Measured at the physical size, given back in logical pixels.
    EXPECT_NEAR(font.width("Hello, world", 16), at_one, 1);
    EXPECT_EQ(font.line_height(16), 19);
}

} // namespace
