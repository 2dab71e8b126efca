// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/doc/style_sheet.h"

#include <optional>

#include "ui/doc/log.h"
#include "ui/doc/text_util.h"

namespace doc {
namespace {

void Warn(StringView source, const String& message) {
  Log::Message(Log::LT_WARNING, String(source) + ": " + message);
}

// Removes /* comments */; an unclosed one runs to the end.
String StripComments(StringView text, StringView source) {
  String out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, "/*") == 0) {
      size_t end = text.find("*/", i + 2);
      if (end == StringView::npos) {
        Warn(source, "unclosed comment");
        // An unclosed comment drops everything after it from the output.
        break;
      }
      out += ' ';
      i = end + 2;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// From an opening brace at open, the position after its matching close
// brace; nothing when the block is never closed.
std::optional<size_t> SkipBlock(StringView text, size_t open) {
  // Braces inside single or double quotes are ignored; open is a '{', so depth is 1 after the
  // first step.
  int depth = 0;
  char quote = 0;
  for (size_t i = open; i < text.size(); ++i) {
    char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth == 0) return i + 1;
    }
  }
  return std::nullopt;
}

}  // namespace

// Other's orders are shifted past this sheet's, so its rules win ties: with next_order 5, other's
// order 0 becomes 5.
void StyleSheet::Append(const StyleSheet& other) {
  int base = next_order;
  for (StyleRule rule : other.rules) {
    rule.order += base;
    rules.push_back(std::move(rule));
  }
  next_order = base + other.next_order;
}

StyleSheet ParseStyleSheet(StringView raw, StringView source) {
  StyleSheet sheet;
  String stripped = StripComments(raw, source);
  StringView text = stripped;
  size_t i = 0;
  while (i < text.size()) {
    // Either brace is searched so that a stray '}' is reported, not swallowed into a prelude.
    size_t open = text.find_first_of("{}", i);
    if (open == StringView::npos) {
      if (!text::Trim(text.substr(i)).empty())
        Warn(source, "text without a rule block: '" + text::Excerpt(text::Trim(text.substr(i))) + "'; skipped");
      break;
    }
    StringView prelude = text::Trim(text.substr(i, open - i));
    if (text[open] == '}') {
      Warn(source, "stray '}'; skipped");
      i = open + 1;
      continue;
    }
    // An unclosed block takes the rest of the text as its body, and parsing then ends.
    std::optional<size_t> end = SkipBlock(text, open);
    bool closed = end.has_value();
    size_t after = end.value_or(text.size());
    // When the block is closed, after points past the '}', so one less leaves the brace out of the
    // body.
    StringView body = text.substr(open + 1, (closed ? after - 1 : after) - open - 1);
    i = after;
    if (!closed) Warn(source, "rule '" + text::Excerpt(prelude) + "' is not closed");
    if (prelude.starts_with('@')) {
      Warn(source, "at-rule '" + text::Excerpt(prelude) + "' is not supported; skipped");
      continue;
    }
    // A nested block rejects the whole rule, but parsing still resumes after the outer closing
    // brace.
    if (body.find('{') != StringView::npos) {
      Warn(source, "nested block in rule '" + text::Excerpt(prelude) + "'; skipped");
      continue;
    }
    String error;
    auto selectors = ParseSelectorList(prelude, error);
    if (!selectors) {
      Warn(source, "bad selector '" + text::Excerpt(prelude) + "' (" + error + "); rule skipped");
      continue;
    }
    PropertyDictionary properties = ParseDeclarationBlock(body, source);
    // The order is taken only once the selectors parse, so skipped rules use no number.
    int order = sheet.next_order++;
    for (Selector& selector : *selectors) {
      StyleRule rule;
      rule.specificity = selector.Specificity();
      rule.selector = std::move(selector);
      rule.order = order;
      // Each selector of a comma list gets its own copy of the same declarations.
      rule.properties = properties;
      sheet.rules.push_back(std::move(rule));
    }
  }
  return sheet;
}

}  // namespace doc
