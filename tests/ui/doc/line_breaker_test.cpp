/*
 * Tests doc::break_lines, which turns a list of inline items (text runs and boxes) into LineBox
 * rows for a width and an alignment. SetUp loads a monospace test face at 20 px and measures one
 * character as `cell`, so each test can state widths in character cells. text() builds a text item
 * on that face, and words_by_line joins each line's fragments into one string, with a box shown as
 * "[]". The tests cover greedy breaking at white space, words that run across items, boxes as
 * break chances, alignment that ignores the trailing space, and line height taken from the strut
 * and the tallest text.
 */
#include "ui/doc/line_breaker.h"

#include <gtest/gtest.h>

#include "ui/doc/font_test_files.h"

namespace {

using doc::FontFaceStyle;

class LineBreakerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The face must load here before face() can look it up by family, style and weight; ASSERT in
    // SetUp stops the test before any case runs on a missing font.
    ASSERT_TRUE(fonts.load_face(test_fonts::mono(), "mono", FontFaceStyle::Normal, 400, false));
    face = fonts.face("mono", FontFaceStyle::Normal, 400, 20);
    // A handle of 0 means the lookup found no face.
    ASSERT_NE(face, 0u);
    // The face is monospace, so every character is this wide. A width such as 7 * cell then holds
    // exactly seven characters, and the expected lines can be checked by counting letters.
    cell = static_cast<float>(fonts.string_width(face, "x"));
  }
  doc::InlineItem text(std::string_view t, bool nowrap = false, int source = 0) {
    doc::InlineItem item;
    item.text = t;
    item.face = face;
    // Every text item gets a 24 px line height; the box test below derives the space under the
    // baseline from this value.
    item.line_height = 24;
    item.nowrap = nowrap;
    item.source = source;
    return item;
  }
  static std::vector<std::string> words_by_line(const std::vector<doc::LineBox>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) {
      std::string joined;
      // A box has no text, so it is written as "[]" to show which line it landed on.
      for (const auto& fragment : line.fragments) joined += fragment.is_box ? "[]" : fragment.text;
      out.push_back(joined);
    }
    return out;
  }
  doc::FontEngine fonts;
  doc::FaceHandle face = 0;
  float cell = 0;
};

TEST_F(LineBreakerTest, BreaksGreedilyAtSpacesOnly) {
  // Widths in monospace cells (12 px each at 20 px).
  const struct {
    std::string_view text;
    // The width is given in cells and scaled by `cell` before the call.
    float cells;  // available width; -1 for none
    bool nowrap;
    std::vector<std::string> lines;
  } cases[] = {
      {"one two three", 7, false, {"one two", "three"}},
      {"one two three", 6, false, {"one", "two", "three"}},
      {"one two three", 13, false, {"one two three"}},
      {"one two three", -1, false, {"one two three"}},
      {"  one   two  ", 7, false, {"one two"}},                    // collapsed, ends dropped
      {"one\ntwo\tthree", 7, false, {"one two", "three"}},         // any white space
      {"a verylongword b", 5, false, {"a", "verylongword", "b"}},  // overlong word alone
      {"verylongword", 3, false, {"verylongword"}},
      {"one\xC2\xA0two three", 7, false, {"one\xC2\xA0two", "three"}},  // no-break space holds
      {"one\xC2\xA0two", 3, false, {"one\xC2\xA0two"}},
      {"one two three", 3, true, {"one two three"}},    // nowrap
      {"well-known x", 6, false, {"well-known", "x"}},  // no break at hyphens
      {"", 5, false, {}},
      {"   ", 5, false, {}},
  };
  // Worked case: "one two three" at 7 cells gives "one two" (3 + 1 + 3 = 7 cells, an exact fit)
  // and then "three". At 6 cells "one two" no longer fits, so each word goes on its own line.
  for (const auto& c : cases) {
    const std::vector<doc::InlineItem> items{text(c.text, c.nowrap)};
    // A negative width is passed as -1 unscaled, so the breaker always gets the same value for "no
    // width" rather than -1 times the cell width.
    const auto lines = doc::break_lines(fonts, items, c.cells < 0 ? -1 : c.cells * cell, doc::LineAlign::Left, {});
    EXPECT_EQ(words_by_line(lines), c.lines) << "\"" << c.text << "\" in " << c.cells;
  }
}

TEST_F(LineBreakerTest, WordsRunAcrossItemsAndBoxesAreBreakChances) {
  doc::InlineItem box;
  box.is_box = true;
  box.box_width = 3 * cell;
  box.box_height = 40;
  box.source = 9;
  // "ab" + "cd" form one word; the box may move to the next line.
  const std::vector<doc::InlineItem> items{text("x ab", false, 1), text("cd", false, 2), box, text("y", false, 3)};
  // At 6 cells, "x abcd" fills the line exactly. Adding the 3-cell box would need 9 cells, so the
  // box starts the second line together with "y".
  auto lines = doc::break_lines(fonts, items, 6 * cell, doc::LineAlign::Left, {});
  ASSERT_EQ(words_by_line(lines), (std::vector<std::string>{"x abcd", "[]y"}));
  ASSERT_EQ(lines[0].fragments.size(), 4u) << "x, space, ab, cd";
  EXPECT_EQ(lines[0].fragments[3].source, 2);
  // "cd" starts after x (1 cell), the space (1 cell) and "ab" (2 cells), so it sits at 4 cells.
  EXPECT_EQ(lines[0].fragments[3].x, 4 * cell);
  const doc::FaceMetrics& m = fonts.metrics(face);
  // The text's 24 px line is centred on its glyphs. The half-leading is (24 - (ascent + descent))
  // / 2, the baseline lies half-leading + ascent from the top, and what remains below the baseline
  // is 24 minus both of those.
  const float below = 24 - (24 - (m.ascent + m.descent)) / 2 - m.ascent;
  EXPECT_NEAR(lines[1].height, 40 + below, 0.001) << "box sits on the baseline";
  // The box's bottom edge (its y plus its 40 px height) meets the baseline of the "y" text beside
  // it.
  EXPECT_EQ(lines[1].fragments[0].y + 40, lines[1].fragments[1].baseline);
  // Lines stack with no gap: the second line starts where the first line's height ends.
  EXPECT_EQ(lines[1].y, lines[0].height);
}

TEST_F(LineBreakerTest, AlignsLinesWithoutTheirTrailingSpace) {
  const struct {
    doc::LineAlign align;
    float first_x;
  } cases[] = {{doc::LineAlign::Left, 0}, {doc::LineAlign::Right, 3 * cell}, {doc::LineAlign::Center, 18}};
  for (const auto& c : cases) {
    const std::vector<doc::InlineItem> items{text("abc defghi ")};
    // "abc " and then "defghi " at 6 cells: "defghi" is 6 cells, so it cannot share a line with
    // "abc" and moves to the second line.
    const auto lines = doc::break_lines(fonts, items, 6 * cell, c.align, {});
    ASSERT_EQ(lines.size(), 2u);
    // The width counts only "abc"; the space after it is dropped before the line is measured and
    // aligned.
    EXPECT_EQ(lines[0].width, 3 * cell);
    EXPECT_EQ(lines[0].fragments[0].x, c.first_x);
    // "defghi" fills the full 6 cells, so there is no free space to shift it under any alignment.
    EXPECT_EQ(lines[1].fragments[0].x, 0);
    // An overlong word is not pushed out to the left.
    const std::vector<doc::InlineItem> long_word{text("abcdefghijkl")};
    // A 12-cell word in 6 cells would get a negative x under right or centre alignment; the
    // expected x is 0 for every alignment.
    EXPECT_EQ(doc::break_lines(fonts, long_word, 6 * cell, c.align, {})[0].fragments[0].x, 0);
  }
}

TEST_F(LineBreakerTest, LinesHoldTheStrutAndTheTallestText) {
  const doc::FaceHandle big = fonts.face("mono", FontFaceStyle::Normal, 400, 40);
  doc::InlineItem large = text("B");
  large.face = big;
  large.line_height = 48;
  const std::vector<doc::InlineItem> items{text("a "), large};
  // The strut uses the small face with a 30 px line height and applies to every line, on top of
  // its items.
  const auto lines = doc::break_lines(fonts, items, -1, doc::LineAlign::Left, {face, 30});
  ASSERT_EQ(lines.size(), 1u);
  // The strut (30 px) is smaller than the large text's 48 px, both centred
  // on their glyphs, so the line is 48 px tall and the baselines agree.
  EXPECT_NEAR(lines[0].height, 48, 0.01);
  EXPECT_EQ(lines[0].fragments[0].baseline, lines[0].fragments[1].baseline);
  // With no items there are no lines, even though a strut is given.
  const auto empty_line = doc::break_lines(fonts, {}, -1, doc::LineAlign::Left, {face, 30});
  EXPECT_TRUE(empty_line.empty());
}

}  // namespace
