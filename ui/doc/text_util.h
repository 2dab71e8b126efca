// Small text helpers shared by the engine's parsers.
#ifndef UI_DOC_TEXT_UTIL_H
#define UI_DOC_TEXT_UTIL_H

#include <optional>

#include "ui/doc/types.h"

namespace doc::text {

bool IsSpace(char c);
StringView Trim(StringView text);
String Lower(StringView text);
// The first position at or after `from` whose byte `stop` accepts, outside
// quotes and parentheses; text.size() when there is none.
size_t FindOutsideNesting(StringView text, size_t from, bool (*stop)(char));

// Splits at runs of white space, keeping parenthesised and quoted parts whole.
std::vector<StringView> SplitWords(StringView text);
// A finite decimal number taking the whole text, or nothing.
std::optional<float> ParseNumber(StringView text);
// A whole decimal number taking the whole text, or nothing.
std::optional<int> ParseInt(StringView text);
// The shortest text that reads back as the same float.
String FormatFloat(float value);
// Appends the UTF-8 bytes of a code point (U+FFFD for one that is not valid).
void AppendUtf8(String& out, std::uint32_t code_point);
// A short, printable piece of text for log messages.
String Excerpt(StringView text);

}  // namespace doc::text

#endif
