/*
 * Table tests for the width-bound text helpers, using a fake measure in which every UTF-8
 * character is 10 pixels wide, so a width of 50 means five characters. cut_to_width drops a middle
 * part for "...", and wrap_lines breaks text into lines at spaces and splits words wider than a
 * line. fit_lines shortens text to a number of lines ending in an ellipsis and reports whether it
 * cut, and double_spaces doubles spaces. Results are also checked to be whole UTF-8, and a measure
 * giving 0 or none leaves texts uncut.
 */
#include "ui/text/text_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every UTF-8 character is 10 wide.
int fixed_advance(const std::string& text)
{
    // Counts one per byte that is not a continuation byte (10xxxxxx), that is one per character
    // start.
    int characters = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++characters;
        }
    }
    return characters * 10;
}

const sdlfe::Measure advance10 = fixed_advance;
const sdlfe::Measure no_fonts = [](const std::string&) { return 0; };

bool valid_utf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Only byte patterns are checked: the lead byte sets the length, 0 for a stray
        // continuation byte, and a sequence running past the end or holding a non-continuation
        // byte fails.
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

struct CutCase {
    const char* name;
    std::string text;
    unsigned keep;
    int width;
    std::string expected;
};

TEST(CutToWidth, Table)
{
    // The room minus the three dots is split with two fifths before the cut, rounded down, and the
    // rest after: 100 leaves 7, so 2 and 5; the path keeps 3, leaving 6 of 9, so 3+2 and 4. A keep
    // that leaves no tail to cut, or that fills the room, gives the kept bytes and "..." even past
    // the width.
    const CutCase cases[] = {
        {"fits", "abcdefghij", 0, 100, "abcdefghij"},
        {"keep covers the whole text", "abcdefghij", 10, 50, "abcdefghij"},
        {"keep beyond the text", "abc", 99, 0, "abc"},
        {"one-byte tail is replaced", "abcdefghij", 9, 50, "abcdefghi..."},
        {"no middle cut fits", "abcdefghij", 5, 50, "abcde..."},
        {"two fifths before, three after", "abcdefghijklmnopqrst", 0, 100, "ab...pqrst"},
        {"kept path start", "/home/user/games/kv3", 3, 120, "/home.../kv3"},
        {"zero width", "abc", 0, 0, "..."},
        {"empty text", "", 0, 0, ""},
        {"cut points inside characters move out", "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4",
         0, 50, "\xC3\xA4...\xC3\xA4"},
        {"keep ending inside a character keeps it", "\xC3\xA4" "bcdefghij", 1, 60, "\xC3\xA4...ij"},
        {"keep ending inside the last character", "ab\xC3\xA4", 3, 10, "ab\xC3\xA4"},
    };
    for (const CutCase& c : cases) {
        const std::string result = sdlfe::cut_to_width(c.text, c.keep, c.width, advance10);
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_TRUE(valid_utf8(result)) << c.name;
    }
}

TEST(CutToWidth, MultiByteTextsStayWholeAtEveryWidth)
{
    // Two- three- and four-byte characters mixed with ASCII.
    const std::string text = "K\xC3\xB6rvath \xE2\x80\x94 \xF0\x9F\x8E\xAE sp\xC3\xA9" "cial \xE2\x82\xAC\xE2\x82\xAC end";
    for (int width = 0; width <= fixed_advance(text); width += 10) {
        for (unsigned keep = 0; keep < 6; ++keep) {
            const std::string result = sdlfe::cut_to_width(text, keep, width, advance10);
            EXPECT_TRUE(valid_utf8(result)) << "width " << width << " keep " << keep << ": " << result;
            // Below 100, kept bytes and the dots alone may overrun the width, as in "no middle cut
            // fits", so only wider widths are held to it.
            if (result != text && width >= 100) {
                EXPECT_LE(fixed_advance(result), width) << "width " << width << " keep " << keep;
            }
        }
    }
}

TEST(CutToWidth, MeasureOfZeroLeavesTextsAlone)
{
    // A measure of 0 or an empty Measure returns the text unchanged, even at width 0.
    EXPECT_EQ(sdlfe::cut_to_width("a long folder path here", 3, 0, no_fonts), "a long folder path here");
    EXPECT_EQ(sdlfe::cut_to_width("no measure at all", 0, 0, sdlfe::Measure{}), "no measure at all");
}

struct WrapCase {
    const char* name;
    std::string text;
    int width;
    std::vector<std::string> expected;
};

TEST(WrapLines, Table)
{
    // Runs of spaces and leading or trailing ones collapse, a trailing line feed adds no line, and
    // each extra line feed keeps an empty line. At width 0 every character stands alone, though
    // empty lines from line feeds stay.
    const WrapCase cases[] = {
        {"letter, two line feeds, letter", "a\n\nb", 100, {"a", "", "b"}},
        {"one line feed", "\n", 100, {""}},
        {"empty", "", 100, {}},
        {"spaces only", "    ", 100, {}},
        {"runs of spaces count once", "  one   two  ", 100, {"one two"}},
        {"words fill lines", "one two three", 70, {"one two", "three"}},
        {"a wide word is split", "abcdefghij", 40, {"abcd", "efgh", "ij"}},
        {"split after a short line", "xy abcdefghij", 40, {"xy", "abcd", "efgh", "ij"}},
        {"split rest joins the next word", "abcdef g", 40, {"abcd", "ef g"}},
        {"split between characters", "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4", 40,
         {"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4", "\xC3\xA4\xC3\xA4"}},
        {"four-byte characters", "\xF0\x9F\x8E\xAE\xF0\x9F\x8E\xAE\xF0\x9F\x8E\xAE", 20,
         {"\xF0\x9F\x8E\xAE\xF0\x9F\x8E\xAE", "\xF0\x9F\x8E\xAE"}},
        {"characters wider than the width stand alone", "ab", 5, {"a", "b"}},
        {"zero width, then a line feed", "ab\ncd", 0, {"a", "b", "c", "d"}},
        {"zero width, empty line kept", "a\n\nb", 0, {"a", "", "b"}},
        {"trailing line feed", "ab\n", 100, {"ab"}},
    };
    for (const WrapCase& c : cases) {
        EXPECT_EQ(sdlfe::wrap_lines(c.text, c.width, advance10), c.expected) << c.name;
    }
}

TEST(WrapLines, MeasureOfZeroKeepsParagraphsWhole)
{
    const std::vector<std::string> expected = {"one two three four", "five"};
    // Without a width measure lines still break only at line feeds, and the double space in "two
    // three" still collapses.
    EXPECT_EQ(sdlfe::wrap_lines("one two  three four\nfive", 0, no_fonts), expected);
}

struct TextFitCase {
    const char* name;
    std::string text;
    int lines;
    int width;
    std::string expected;
    bool cut;
};

// The single ellipsis character fit_lines ends a cut with, unlike the three dots of cut_to_width.
const std::string ell = "\xE2\x80\xA6";

TEST(FitLines, Table)
{
    const std::string long_word = "a bcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOP";
    // A cut backs up to the last space that leaves room for the ellipsis, then drops a trailing
    // colon or full stop: at 90, "Ready: m" backs to "Ready:" and loses the colon. When the only
    // space lies too far back, as in long_word at 300, the word itself is cut after 29 characters.
    const TextFitCase cases[] = {
        {"no lines asked", "one two three", 0, 10, "one two three", false},
        {"negative lines", "one two three", -1, 10, "one two three", false},
        {"already fits", "one two three", 2, 70, "one two three", false},
        {"empty text", "", 1, 0, "", false},
        {"back to the last space", "one two three four five six", 1, 100, "one two" + ell, true},
        {"colon and space dropped", "Ready: more words follow", 1, 90, "Ready" + ell, true},
        {"full stop dropped", "End. Then more", 1, 60, "End" + ell, true},
        {"nothing fits", "abc", 1, 0, ell, true},
        {"space too far back", long_word, 1, 300, long_word.substr(0, 29) + ell, true},
        {"no cut inside a character", "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4", 1, 50,
         "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4" + ell, true},
        {"two lines", "one two three four five six", 2, 100, "one two three" + ell, true},
    };
    for (const TextFitCase& c : cases) {
        // cut starts opposite to the expected value, so the check shows fit_lines writes it
        // whether or not it cuts.
        bool cut = !c.cut;
        const std::string result = sdlfe::fit_lines(c.text, c.lines, c.width, advance10, &cut);
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_EQ(cut, c.cut) << c.name;
        EXPECT_TRUE(valid_utf8(result)) << c.name;
        if (c.cut) {
            // A cut result must wrap to no more lines than asked.
            EXPECT_LE(sdlfe::wrap_lines(result, c.width, advance10).size(), static_cast<std::size_t>(c.lines))
                << c.name;
        }
    }
}

TEST(FitLines, CutFlagMayBeNull)
{
    EXPECT_EQ(sdlfe::fit_lines("one two three four five six", 1, 100, advance10, nullptr), "one two" + ell);
    EXPECT_EQ(sdlfe::fit_lines("short", 1, 100, advance10, nullptr), "short");
}

TEST(DoubleSpaces, Table)
{
    struct Case {
        std::string text;
        int width;
        int room;
        std::string expected;
    };
    // With width 1 against room 10, or 0 against 1, every space is doubled, runs included; width 2
    // against room 10 leaves the text unchanged.
    const Case cases[] = {
        {"a b  c", 1, 10, "a  b    c"},
        {"a b", 2, 10, "a b"},
        {"ab", 1, 10, "ab"},
        {"", 0, 10, ""},
        {" ", 0, 1, "  "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sdlfe::double_spaces(c.text, c.width, c.room), c.expected) << c.text;
    }
}

} // namespace
