/*
 * Text helpers for the parsers: whitespace trimming and splitting, ASCII lowercasing, strict
 * number parsing, float formatting, UTF-8 encoding and short log excerpts. SplitWords depends on
 * FindOutsideNesting, so quoted text and parenthesised groups stay one word.
 */
#include "ui/doc/text_util.h"

#include <charconv>
#include <cmath>

namespace doc::text {

// Vertical tab is not counted as space.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

StringView Trim(StringView text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Only ASCII letters change; every other byte, UTF-8 sequences included, is copied as is.
String Lower(StringView text) {
  String out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Returns the first index where stop holds outside quotes and parentheses, or text.size() if there
// is none. An unmatched ')' is ignored, so depth never goes negative.
size_t FindOutsideNesting(StringView text, size_t from, bool (*stop)(char)) {
  char quote = 0;
  int depth = 0;
  size_t i = from;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (depth == 0 && stop(c)) {
      break;
    }
  }
  return i;
}

std::vector<StringView> SplitWords(StringView text) {
  std::vector<StringView> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSpace(text[i])) ++i;
    if (i >= text.size()) break;
    size_t start = i;
    // For 'rgb(1, 2, 3) solid' this yields 'rgb(1, 2, 3)' and 'solid'.
    i = FindOutsideNesting(text, i, [](char c) { return IsSpace(c); });
    words.push_back(text.substr(start, i - start));
  }
  return words;
}

std::optional<float> ParseNumber(StringView text) {
  if (text.empty()) return std::nullopt;
  // from_chars rejects a leading '+', so it is dropped first. The whole text must be consumed and
  // finite, so '1.5px' and 'inf' give nothing.
  if (text.front() == '+') text.remove_prefix(1);
  float value = 0.0f;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int> ParseInt(StringView text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A lone '+', empty text, out-of-range values and trailing characters all give nothing.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

String FormatFloat(float value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes the shortest form that reads back to the same float, and '0' is returned only
  // if that write fails.
  if (ec != std::errc()) return "0";
  return String(buffer, end);
}

void AppendUtf8(String& out, std::uint32_t cp) {
  // NUL, values past U+10FFFF and surrogates become U+FFFD. For example, 0xE9 takes the two-byte
  // branch and gives 0xC3 0xA9.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

String Excerpt(StringView text) {
  constexpr size_t limit = 40;
  String out;
  // Control bytes become spaces so a log message stays on one line; text past 40 bytes is cut and
  // marked with '...'.
  for (char c : text.substr(0, limit)) out += (static_cast<unsigned char>(c) < 0x20) ? ' ' : c;
  if (text.size() > limit) out += "...";
  return out;
}

}  // namespace doc::text
