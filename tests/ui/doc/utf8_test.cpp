/*
 * Checks UTF-8 decoding with next_code_point, which reads one code point at a position and moves
 * the position past it, and checks that AppendUtf8 writes text the decoder reads back. The
 * malformed cases show the rule: a sequence cut short yields one replacement character, while
 * overlong, surrogate and too-large sequences yield one per byte.
 */
#include "ui/doc/utf8.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/doc/text_util.h"

namespace {

// Loops until the end, so each call must advance pos by at least one byte or this never returns.
std::vector<char32_t> decode(std::string_view text) {
  std::vector<char32_t> out;
  std::size_t pos = 0;
  while (pos < text.size()) out.push_back(doc::next_code_point(text, pos));
  return out;
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
  constexpr char32_t bad = doc::replacement_character;
  const struct {
    std::string_view text;
    std::vector<char32_t> expected;
  } cases[] = {
      {"ab", {'a', 'b'}},
      {"\xC3\xA9", {0xE9}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xC2\xA0", {0xA0}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xFF", {bad}},
      {"\x80x", {bad, 'x'}},
      {"a\xE2\x82", {'a', bad}},  // cut short at the end
      {"a\xE2\x82"
       "b",
       {'a', bad, 'b'}},                           // cut short before a letter
      {"\xC0\xAF", {bad, bad}},                    // overlong slash
      {"\xE0\x80\xAF", {bad, bad, bad}},           // overlong, three bytes
      {"\xED\xA0\x80", {bad, bad, bad}},           // surrogate
      {"\xF4\x90\x80\x80", {bad, bad, bad, bad}},  // above U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.text), c.expected) << testing::PrintToString(std::string(c.text));
  }
}

TEST(Utf8, EncodesWhatItDecodes) {
  for (char32_t cp : {U'a', U'\u00E9', U'\u20AC', U'\U0001F600'}) {
    std::string text;
    doc::text::AppendUtf8(text, cp);
    EXPECT_EQ(decode(text), std::vector<char32_t>{cp});
  }
  std::string surrogate;
  doc::text::AppendUtf8(surrogate, 0xD800);
  EXPECT_EQ(surrogate, "\xEF\xBF\xBD");
}

}  // namespace
