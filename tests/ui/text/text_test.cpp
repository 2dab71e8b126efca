/*
 * Tests how Text fits and wraps strings using a measurer with fixed character widths, and how
 * lay_out_notes picks a size, gap and width for the notes panel. FixedMeasurer makes every width
 * simple arithmetic, so each expected string and position can be worked out by hand. The title and
 * body Text objects share that one measurer. The Text tests cover both families and a Text with no
 * measurer. The notes tests compare each member of the layout that lay_out_notes returns.
 */
#include "ui/text/notes_layout.h"
#include "ui/text/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Characters are size / 2 wide in "title" and size wide in "body"; a line is
// size + 6 high.
class FixedMeasurer : public sdlfe::TextMeasurer {
public:
    // Counts UTF-8 characters rather than bytes, so multi-byte text is as wide as its visible
    // length.
    int text_width(const std::string& text, int size, bool body) const override
    {
        int characters = 0;
        for (const char c : text) {
            // Continuation bytes have the top two bits 10, so only the first byte of each
            // character is counted.
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                ++characters;
            }
        }
        // For example, 20 characters at size 14 are 20 * 7 = 140 in title and 20 * 14 = 280 in
        // body.
        return characters * (body ? size : size / 2);
    }
    int line_height(int size, bool /*body*/) const override { return size + 6; }
};

// Both Text objects hold a pointer to this measurer, so it must outlive them; as namespace globals
// defined first, it does.
const FixedMeasurer measurer;
const Text title{&measurer, false};
const Text body{&measurer, true};

TEST(Text, FitMeasuresInItsFamilyAndSize)
{
    // 20 characters: 140 wide in "title" at 14, 280 in "body".
    const std::string path = "/home/user/games/kv3";
    // The width equals the full 140, so nothing is cut.
    EXPECT_EQ(title.fit(path, 14, 140, 3), path);
    // 84 / 7 = 12 characters, and the result keeps both ends around the three dots: 5 + 3 + 4 =
    // 12.
    EXPECT_EQ(title.fit(path, 14, 84, 3), "/home.../kv3");
    // In body each character is 14 wide, so 140 allows 10 characters: 4 + 3 + 3.
    EXPECT_EQ(body.fit(path, 14, 140, 3), "/hom...kv3");
    // A default Text has no measurer, so it cannot measure and leaves the text whole even at width
    // 10.
    EXPECT_EQ((Text{}).fit(path, 14, 10, 3), path);
}

TEST(Text, WrapKeepsWideWordsWhole)
{
    // One wrap input with its width and the lines it should give, named for the failure message.
    struct Case {
        const char* name;
        std::string text;
        int width;
        std::vector<std::string> expected;
    };
    // At size 10 in "title" every character is 5 wide.
    const Case cases[] = {
        {"wide word alone", "abcdefghijklmnop", 20, {"abcdefghijklmnop"}},
        {"wide word after a line", "ab abcdefghijklmnop cd", 20, {"ab", "abcdefghijklmnop", "cd"}},
        {"words fill lines", "one two three", 35, {"one two", "three"}},
        {"letter, two line feeds, letter", "a\n\nb", 20, {"a", "", "b"}},
        {"one line feed", "\n", 20, {""}},
        {"empty", "", 20, {}},
        {"spaces only", "   ", 20, {}},
        {"zero width", "a b", 0, {"a", "b"}},
    };
    for (const Case& c : cases) {
        // At width 20 a line holds 4 characters of 5; a longer word still gets a line of its own.
        EXPECT_EQ(title.wrap(c.text, 10, c.width), c.expected) << c.name;
    }
    const std::vector<std::string> unmeasured = {"one two three"};
    // Without a measurer, wrap gives the whole text back as one line.
    EXPECT_EQ((Text{}).wrap("one two three", 10, 0), unmeasured);
}

// One lay_out_notes input with the layout it should give; disc defaults to no disc button.
struct NotesCase {
    const char* name;
    std::vector<std::string> paragraphs;
    std::string status;
    bool disc = false;
    sdlfe::NotesLayout expected;
};

// Joins count lines of a single letter with line feeds; a count of 0 or 1 gives one line.
std::string lines_of(int count)
{
    std::string text = "l";
    for (int i = 1; i < count; ++i) {
        text += "\nl";
    }
    return text;
}

// Joins count words of ten letters with single spaces; a count of 0 gives an empty string.
std::string words_of_ten(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += i == 0 ? "" : " ";
        text += "aaaaaaaaaa";
    }
    return text;
}

// Each line height is the size plus 6, from FixedMeasurer.
TEST(NotesLayout, Table)
{
    // Line heights: 20 at 14, 19 at 13, 18 at 12, 17 at 11.
    const NotesCase cases[] = {
        {"no paragraphs, one status line", {}, "Using it", false, {14, 14, 470, 162 - 14 + 8, -1, 384, true}},
        {"no paragraphs, no status", {}, "", false, {14, 14, 470, 162 - 14, -1, 384, true}},
        {"empty paragraph adds its gap", {"a", "", "b"}, "ok", false, {14, 14, 470, 162 + 34 + 14 + 34 - 14 + 8, -1, 384, true}},
        {"disc button, six lines fit at 14", {lines_of(6)}, "", true, {14, 14, 470, 162 + 120 + 8, 318, 384, true}},
        // 7 lines at 12 would end at 296 without a status line; the reserved
        // line of 19 pushes it to 315, past 312.
        {"disc button reserves a status line", {lines_of(7)}, "", true, {11, 7, 700, 162 + 119 + 8, 318, 384, true}},
        // 66 words of 10 letters (70 wide each at 14): 6 a line at 470, 7 at 600.
        {"a wider row first", {words_of_ten(66)}, "", false, {14, 14, 600, 162 + 200, -1, 384, true}},
        {"nothing fits", {lines_of(20)}, "status", false, {11, 7, 700, 162 + 340 + 8, -1, 384, false}},
    };
    // Each member is compared on its own, so a failure names the member and the case.
    for (const NotesCase& c : cases) {
        const sdlfe::NotesLayout got = sdlfe::lay_out_notes(title, c.paragraphs, c.status, c.disc);
        EXPECT_EQ(got.size, c.expected.size) << c.name;
        EXPECT_EQ(got.gap, c.expected.gap) << c.name;
        EXPECT_EQ(got.width, c.expected.width) << c.name;
        EXPECT_EQ(got.status_y, c.expected.status_y) << c.name;
        EXPECT_EQ(got.disc_y, c.expected.disc_y) << c.name;
        EXPECT_EQ(got.ok_y, c.expected.ok_y) << c.name;
        EXPECT_EQ(got.fits, c.expected.fits) << c.name;
    }
}

TEST(NotesLayout, GapFollowsTheSize)
{
    // Each pair is a size and the gap expected for it: 13 and 12 share a gap of 10.
    const std::pair<int, int> cases[] = {{14, 14}, {13, 10}, {12, 10}, {11, 7}};
    for (const auto& [size, gap] : cases) {
        EXPECT_EQ(sdlfe::notes_gap(size), gap) << size;
    }
}

} // namespace
