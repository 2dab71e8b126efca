// SPDX-License-Identifier: GPL-3.0-or-later
// Thousands of random and mutated documents and style sheets, from a fixed
// seed, through both parsers, the cascade and the queries. Under the
// sanitizer build this catches out-of-range reads, leaks and endless loops
// (the test would never end); in every build the written-out tree must read
// back as itself.
#include <gtest/gtest.h>

#include <random>

#include "tests/ui/doc/log_capture.h"
#include "ui/doc/element_document.h"
#include "ui/doc/selector.h"
#include "ui/doc/style_sheet.h"

namespace {

// Pieces of valid and broken markup. Random joins of these produce unclosed tags, stray brackets,
// bad entities, bindings and whole-document wrappers.
const char* const markup_snippets[] = {
    "<div>", "</div>", "<span class=\"a b\">", "</span>", "<p id=\"x\"/>", "<btn i=\"3\" class=\"tick off\">",
    "</btn>", "<fit text=\"&lt;A&gt;\" least=\"11\"/>", "<img src=\"check.png?13\"/>", "text", " ", "\n",
    "&amp;", "&#x41;", "&#65;", "&bogus;", "&", "<", ">", "\"", "'", "=", "/>", "<!-- c -->", "<!--", "-->",
    "<![CDATA[x]]>", "<?xml?>", "<!DOCTYPE rml>", "{{ a < b }}", "{{", "}}", "<style>p { color: red }</style>",
    "<link type=\"text/rcss\" href=\"nowhere.rcss\"/>", "<rml>", "<head>", "</head>", "<body class=\"x\">",
    "</body>", "</rml>", "<title>t</title>", "<div data-for=\"item : items\">", "\xC2\xA0", "\xFF\xFE",
    "<a b c=d e='f'>", "</a>", "</ nope>", "<br>",
};

// Pieces of selectors, declarations and broken syntax such as open comments, quotes and brackets.
const char* const style_snippets[] = {
    "p", "div > span", ".a", "#x", "[i]", "[i=\"3\"]", "btn:hover", "*", ",", " ", "{", "}", ";", ":",
    "color: red", "width: 10dp", "margin: 1px 2px 3px 4px", "padding: 5%", "border: 1dp #fff",
    "font-size: 150%", "line-height: 1.2", "display: inline-block", "z-index: 3", "opacity: 0.5",
    "/*", "*/", "@media x", "\"", "'", "(", ")", "rgb(1,2,3", "#12345", "!important", "\n", "-", ">",
};

// Joins `pieces` snippets, each picked by random() % N, so the same generator state always gives
// the same text.
template <size_t N>
std::string Build(std::mt19937& random, const char* const (&snippets)[N], int pieces) {
  std::string text;
  for (int i = 0; i < pieces; ++i) text += snippets[random() % N];
  return text;
}

void Mutate(std::mt19937& random, std::string& text) {
  // Between 0 and 3 edits. An empty text gets none, since `at` must be taken modulo the text size.
  int edits = static_cast<int>(random() % 4);
  for (int i = 0; i < edits && !text.empty(); ++i) {
    size_t at = random() % text.size();
    switch (random() % 4) {
      // The four edits insert a random byte, erase up to 7 characters, copy up to 15 characters
      // from elsewhere, or overwrite one byte. std::string clamps an erase or substr count that
      // runs past the end.
      case 0: text.insert(at, 1, static_cast<char>(random() % 256)); break;
      case 1: text.erase(at, random() % 8); break;
      case 2: text.insert(at, text.substr(random() % text.size(), random() % 16)); break;
      default: text[at] = static_cast<char>(random() % 256); break;
    }
  }
}

TEST(ParserFuzz, RandomDocumentsAndSheetsNeverBreakTheEngine) {
  LogCapture log;
  // The fixed seed makes every run see the same 3000 inputs, so a failure can be reproduced.
  std::mt19937 random(20240611);
  for (int round = 0; round < 3000; ++round) {
    std::string markup = Build(random, markup_snippets, 1 + static_cast<int>(random() % 40));
    std::string sheet = Build(random, style_snippets, 1 + static_cast<int>(random() % 40));
    Mutate(random, markup);
    Mutate(random, sheet);

    auto document = doc::ElementDocument::FromMarkup(nullptr, markup, "fuzz.rml");
    document->SetStyleSheet(doc::ParseStyleSheet(sheet, "fuzz.rcss"));
    document->UpdateDocument();

    // The selector parser gets the raw style text as well.
    doc::ElementList found;
    // Everything before the first '{' is used as the selector, or the whole sheet if it has no
    // '{'.
    document->QuerySelectorAll(found, sheet.substr(0, sheet.find('{')));
    document->QuerySelectorAll(found, "*");
    for (doc::Element* e : found) {
      ASSERT_EQ(e->GetOwnerDocument(), document.get());
      // The result is not checked; the call only runs the selector matcher over each found
      // element.
      e->Closest("div, .a");
    }

    // Serialising, parsing and serialising again must give the same text, whatever the broken
    // input turned into.
    std::string once = document->GetInnerRML();
    doc::Element reread("div");
    reread.SetInnerRML(once);
    ASSERT_EQ(reread.GetInnerRML(), once) << "input: " << markup;
  }
  // Over 3000 random inputs, at least one problem must have been logged, which shows the errors
  // were reported and not silently dropped.
  EXPECT_GT(log.problems, 0);
}

}  // namespace
