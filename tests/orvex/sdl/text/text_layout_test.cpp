#include "tests/orvex/sdl/kit_faces.h"

#include "orvex/sdl/text/font.h"
#include "orvex/sdl/text/font_file.h"
#include "orvex/sdl/text/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orvex::sdl::code_points;
using orvex::sdl::fit_text;
using orvex::sdl::Font;
using orvex::sdl::wrap_text;

constexpr std::uint32_t bad = 0xFFFD;

TEST(CodePoints, DecodeByteByByte)
{
    struct Case {
        std::string text;
        std::vector<std::uint32_t> points;
    };
    const Case cases[] = {
        {"", {}},
        {"Az", {'A', 'z'}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        // A lead byte whose next byte continues nothing: only the lead goes.
        {"\xC3\x28", {bad, 0x28}},
        // A sequence cut by the end: one replacement per byte.
        {"\xE2\x82", {bad, bad}},
        {"a\xF0\x9F\x98", {'a', bad, bad, bad}},
        // A stray continuation byte, and bytes that start nothing.
        {"\x80z", {bad, 'z'}},
        {"\xF8\xFF", {bad, bad}},
        // Passed through as decoded: an overlong form, a surrogate, a value
        // past the last code point.
        {"\xC0\xAF", {0x2F}},
        {"\xED\xA0\x80", {0xD800}},
        {"\xF7\xBF\xBF\xBF", {0x1FFFFF}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(code_points(c.text), c.points) << testing::PrintToString(c.text);
    }
}

class TextLayout : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(orvex::sdl::load_font_file(font, kittest::dejavu_sans)); }

    Font font;
};

TEST_F(TextLayout, WrapsAtSpacesAndLineFeeds)
{
    const int wide = 1000;
    struct Case {
        std::string text;
        int max_width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", wide, {}},
        {"a\n\nb", wide, {"a", "", "b"}},
        {"abc\n", wide, {"abc"}},
        {"a  b", wide, {"a b"}},
        {"  a   b  ", wide, {"a b"}},
        {"\n", wide, {""}},
        {"tab\there", wide, {"tab\there"}},
        // A word wider than the line stands alone, wider than the limit.
        {"incomprehensibilities", 10, {"incomprehensibilities"}},
        {"one two three four", font.width("three four", 16), {"one two", "three four"}},
        {"one two three four", font.width("one two", 16) - 1, {"one", "two", "three", "four"}},
        {"é à\nü", wide, {"é à", "ü"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrap_text(font, c.text, 16, c.max_width), c.lines) << testing::PrintToString(c.text);
    }
}

// Every shortened text starts with the kept head and ends with the text's
// own end, holds whole characters only, and fits when it can.
TEST_F(TextLayout, FitCutsTheMiddleBetweenCharacters)
{
    const std::string path = "/home/player/Games/Korvath/originals/disc-images/KORVATH_3_DISC_1.cue";
    const std::string accents = "\xC3\xA9t\xC3\xA9 \xC3\xA0 l'\xC3\xA9glise \xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9";
    const std::string wide_chars = "\xF0\x9F\x98\x80\xF0\x9F\x98\x80 emoji \xF0\x9F\x98\x80 and more words here";
    struct Case {
        std::string text;
        std::size_t keep;
        std::size_t kept_head; // the head the result must start with
    };
    const Case cases[] = {
        {path, 0, 0},
        {path, 3, 3},
        // Past the text: the whole text is the head.
        {"abcdefghijklmnop", 40, 16},
        // Inside "é": the head takes the whole character.
        {accents, 1, 2},
        // Inside a 4-byte character.
        {wide_chars, 2, 4},
        {wide_chars, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " keep " + std::to_string(c.keep));
        const int max_width = font.width(c.text, 16) / 3;
        const std::string fitted = fit_text(font, c.text, 16, max_width, c.keep);
        const std::size_t dots = fitted.find("...", c.kept_head);
        ASSERT_NE(dots, std::string::npos) << fitted;
        EXPECT_EQ(fitted.substr(0, dots), c.text.substr(0, dots)) << fitted;
        EXPECT_GE(dots, c.kept_head) << fitted;
        const std::string tail = fitted.substr(dots + 3);
        EXPECT_EQ(c.text.substr(c.text.size() - tail.size()), tail) << fitted;
        for (const std::uint32_t point : code_points(fitted)) {
            ASSERT_NE(point, bad) << "a character was cut: " << fitted;
        }
        if (c.kept_head < c.text.size()) {
            EXPECT_LE(font.width(fitted, 16), max_width) << fitted;
        }
    }
    // A text that fits comes back as it is.
    EXPECT_EQ(fit_text(font, path, 16, font.width(path, 16), 3), path);
    // With keep 3, a path keeps its first bytes and its file name's end.
    const std::string short_path = fit_text(font, path, 16, 200, 3);
    EXPECT_EQ(short_path.substr(0, 3), "/ho");
    EXPECT_EQ(short_path.substr(short_path.size() - 4), ".cue");
}

TEST_F(TextLayout, FitGivesUpOnANarrowWidth)
{
    // Nothing fits in one pixel: the head alone, then the kept bytes.
    EXPECT_EQ(fit_text(font, "abcdefgh", 16, 1, 0), "...");
    EXPECT_EQ(fit_text(font, "abcdefgh", 16, 1, 3), "abc...");
}

} // namespace
