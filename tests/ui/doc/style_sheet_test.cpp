// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/ui/doc/log_capture.h"
#include "ui/doc/element_document.h"
#include "ui/doc/style_sheet.h"

namespace {

// Feeds style sheets with broken parts to the parser, sets each one on a one-element document and
// checks what survived through the element's computed width and the red channel of its colour. It
// also checks whether any problem was logged and, if so, that the messages name the sheet. Each
// case gives the sheet, the expected width (-1 when it stays auto), the expected red value (255
// when no colour declaration is kept) and whether a log is expected. A last test checks the order
// numbers that rules carry, within one sheet and after sheets are appended.
struct SheetCase {
  const char* name;
  const char* sheet;
  float width;  // computed width of <p id="t">, -1 for auto
  int red;      // red channel of its colour
  bool logged;
};

class BrokenSheets : public testing::TestWithParam<SheetCase> {};

TEST_P(BrokenSheets, BadPartsAreSkippedTheRestKept) {
  const SheetCase& c = GetParam();
  LogCapture log;
  auto document = doc::ElementDocument::FromMarkup(nullptr, "<p id=\"t\" class=\"a\"/>", "sheet.rml");
  document->SetStyleSheet(doc::ParseStyleSheet(c.sheet, "test.rcss"));
  document->UpdateDocument();
  const auto& values = document->GetElementById("t")->GetComputedValues();
  // Auto carries no usable value, so it is mapped to -1 and one float comparison covers both
  // outcomes.
  float width = values.width().type == doc::Style::LengthPercentageAuto::Type::Auto ? -1.0f : values.width().value;
  EXPECT_FLOAT_EQ(width, c.width);
  EXPECT_EQ(values.color().red, c.red);
  EXPECT_EQ(log.problems > 0, c.logged) << log.All();
  if (c.logged) {
    EXPECT_NE(log.All().find("test.rcss"), std::string::npos) << "messages name the sheet";
  }
}

// In Valid the class rule beats the type rule, giving 6. In BadUnit and ImportantNotSupported the
// rejected width leaves auto (-1) while the colour in the same block is kept, so a bad declaration
// is dropped on its own.
const SheetCase sheet_cases[] = {
    {"Valid", "/* c */ p { width: 5px; color: #010000 } .a{width:6px}", 6, 1, false},
    {"EmptyAndSemicolons", "p { ; ; width: 5px;; }", 5, 255, false},
    {"UnknownProperty", "p { colr: red; width: 5px }", 5, 255, true},
    {"BadValue", "p { color: nonsense; width: 5px }", 5, 255, true},
    {"BadUnit", "p { width: 5em; color: #020000 }", -1, 2, true},
    {"MissingColon", "p { color red; width: 3px }", 3, 255, true},
    {"EmptyValue", "p { color: ; width: 3px }", 3, 255, true},
    {"UnclosedLastRule", "q { width: 1px } p { width: 4px", 4, 255, true},
    {"StrayCloseBrace", "} p { width: 4px } }", 4, 255, true},
    {"BadSelectorSkipsRule", "p: { width: 9px } p { color: #030000 }", -1, 3, true},
    {"BadSelectorInListSkipsWholeRule", "p, [ { width: 9px } .a { color: #030000 }", -1, 3, true},
    {"UnsupportedPseudoClass", "p:focus { width: 9px } p { width: 2px }", 2, 255, true},
    {"AtRuleSkipped", "@media x { p { width: 9px } } p { width: 8px }", 8, 255, true},
    {"NestedBlockSkipped", "p { a { width: 9px } } .a { width: 1px }", 1, 255, true},
    {"UnclosedComment", "p { width: 2px } /* p { width: 9px }", 2, 255, true},
    {"TextWithoutBlock", "p { width: 2px } garbage", 2, 255, true},
    {"NegativeBorderRefused", "p { border-top-width: -1px; width: 2px }", 2, 255, true},
    {"ImportantNotSupported", "p { width: 2px !important; color: #040000 }", -1, 4, true},
};

INSTANTIATE_TEST_SUITE_P(Sheets, BrokenSheets, testing::ValuesIn(sheet_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StyleSheet, RulesKeepSourceOrderAcrossAppends) {
  LogCapture log;
  doc::StyleSheet sheet = doc::ParseStyleSheet("a, b { color: red } c { color: blue }", "one");
  ASSERT_EQ(sheet.rules.size(), 3u);
  // The two selectors of one list become two rules that share one order number.
  EXPECT_EQ(sheet.rules[0].order, sheet.rules[1].order);
  EXPECT_LT(sheet.rules[1].order, sheet.rules[2].order);
  doc::StyleSheet all;
  all.Append(sheet);
  all.Append(doc::ParseStyleSheet("d { color: red }", "two"));
  ASSERT_EQ(all.rules.size(), 4u);
  EXPECT_GT(all.rules[3].order, all.rules[2].order);
}

}  // namespace
