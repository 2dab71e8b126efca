// SPDX-License-Identifier: GPL-3.0-or-later
// Reading XHTML-like markup into elements.
#ifndef UI_DOC_MARKUP_PARSER_H
#define UI_DOC_MARKUP_PARSER_H

#include "ui/doc/types.h"

namespace doc {

// A style sheet a document names, in document order: linked by
// <link type="text/rcss" href=...> or written inside <style>.
struct StyleSource {
  bool is_link = false;
  String text;  // the href for a link, the sheet itself otherwise
};

struct MarkupResult {
  std::vector<StyleSource> styles;
  String title;
};

enum class MarkupMode {
  // A whole document: <rml>, <head> and <body> are unwrapped, the attributes
  // of <body> go onto the target, <link> and <style> are collected.
  Document,
  // Inner markup of an element: <link> and <style> are refused.
  Fragment,
};

// Appends the parsed nodes to target's children. Problems (unclosed or
// unmatched tags, a stray '<' or '>', unknown entities) are logged naming
// source and skipped; parsing always ends and never throws away the text
// around a problem.
void ParseMarkup(StringView markup, StringView source, Element& target, MarkupMode mode, MarkupResult& result);

// Replaces the entities &lt; &gt; &amp; &quot; &apos; &nbsp; &#N; and &#xN;.
// Unknown or broken ones are kept as written and counted in problems.
String DecodeEntities(StringView text, int* problems = nullptr);

}  // namespace doc

#endif
