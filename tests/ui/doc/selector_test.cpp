// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/ui/doc/log_capture.h"
#include "ui/doc/element_document.h"
#include "ui/doc/selector.h"

namespace {

// Document order is root, b1, s1, inner, b2, p1; p1 is a second top-level element that lies
// outside .panel.
const char* tree =
    "<div id=\"root\" class=\"panel\">"
    "  <btn id=\"b1\" i=\"1\" class=\"tick off\"><span id=\"s1\" class=\"label\">x</span></btn>"
    "  <div id=\"inner\"><btn id=\"b2\" i=\"2\" class=\"amber\"/></div>"
    "</div>"
    "<p id=\"p1\" data-x=\"a b\"/>";

// Joins ids with commas in list order; an empty list gives an empty string.
std::string Ids(const doc::ElementList& list) {
  std::string ids;
  for (const doc::Element* e : list) ids += (ids.empty() ? "" : ",") + e->GetId();
  return ids;
}

struct SelectorCase {
  const char* selector;
  const char* ids;  // matches in document order
};

class SelectorTable : public testing::TestWithParam<SelectorCase> {};

TEST_P(SelectorTable, MatchesInDocumentOrder) {
  LogCapture log;
  auto document = doc::ElementDocument::FromMarkup(nullptr, tree, "tree.rml");
  doc::ElementList found;
  document->QuerySelectorAll(found, GetParam().selector);
  EXPECT_EQ(Ids(found), GetParam().ids);
  // QuerySelector must return the first element that QuerySelectorAll found, or null when it found
  // none.
  doc::Element* first = document->QuerySelector(GetParam().selector);
  EXPECT_EQ(first ? first->GetId() : "", found.empty() ? "" : found.front()->GetId());
  EXPECT_EQ(log.problems, 0) << log.All();
}

// Results follow document order, not selector order, so "p , btn.amber" gives b2,p1. Tag names
// match regardless of case. "div div btn" skips b1 because b1 has only one div above it. An
// unquoted attribute value works, and a comma inside quotes does not split the list.
const SelectorCase selector_cases[] = {
    {"btn", "b1,b2"},
    {"BTN", "b1,b2"},
    {"*", "root,b1,s1,inner,b2,p1"},
    {".panel btn", "b1,b2"},
    {".panel > btn", "b1"},
    {"div > div > btn", "b2"},
    {"div div btn", "b2"},
    {"#root span", "s1"},
    {"btn > .label", "s1"},
    {"btn.off", "b1"},
    {".tick.off", "b1"},
    {".tick.amber", ""},
    {"btn, .panel", "root,b1,b2"},
    {"p , btn.amber", "b2,p1"},
    {"[i]", "b1,b2"},
    {"btn[i=\"2\"]", "b2"},
    {"[i='1']", "b1"},
    {"[i=1]", "b1"},
    {"[i=\"3\"]", ""},
    {"[data-x=\"a b\"]", "p1"},
    {"[data-x=\"a, b\"]", ""},
    {"#inner btn", "b2"},
    {"#inner > span", ""},
    {"btn:hover", ""},
    {"p.missing", ""},
    {"div#root.panel > btn#b1[i].tick", "b1"},
};

INSTANTIATE_TEST_SUITE_P(Selectors, SelectorTable, testing::ValuesIn(selector_cases));

TEST(Selectors, BadSelectorsAreLoggedAndMatchNothing) {
  // Each entry must log at least one problem and match nothing; they cover a leading or trailing
  // combinator, the "+" combinator, ":focus", an unclosed bracket or quote and an empty list item.
  for (const char* bad : {"btn >", "> btn", "..a", "a:focus", "[i", "[=x]", "", "a,", "a + b", "#", "[i=\"x]"}) {
    // A new LogCapture and document for each selector keep the problem count to that selector
    // alone.
    LogCapture log;
    auto document = doc::ElementDocument::FromMarkup(nullptr, tree, "tree.rml");
    doc::ElementList found;
    document->QuerySelectorAll(found, bad);
    EXPECT_TRUE(found.empty()) << bad;
    EXPECT_EQ(document->QuerySelector(bad), nullptr) << bad;
    EXPECT_GT(log.problems, 0) << bad;
  }
}

TEST(Selectors, HoverFollowsThePseudoClass) {
  auto document = doc::ElementDocument::FromMarkup(nullptr, tree, "tree.rml");
  doc::Element* b2 = document->GetElementById("b2");
  ASSERT_NE(b2, nullptr);
  b2->SetPseudoClass("hover", true);
  EXPECT_EQ(document->QuerySelector("btn:hover"), b2);
  // A pseudo class on its own, with no type, matches as well.
  EXPECT_EQ(document->QuerySelector(":hover"), b2);
  b2->SetPseudoClass("hover", false);
  EXPECT_EQ(document->QuerySelector("btn:hover"), nullptr);
}

TEST(Selectors, ClosestLooksAtAncestorsOnly) {
  auto document = doc::ElementDocument::FromMarkup(nullptr, tree, "tree.rml");
  doc::Element* s1 = document->GetElementById("s1");
  doc::Element* b1 = document->GetElementById("b1");
  ASSERT_TRUE(s1 && b1);
  EXPECT_EQ(s1->Closest("btn"), b1);
  EXPECT_EQ(s1->Closest(".panel"), document->GetElementById("root"));
  // Closest starts at the parent, so b1 does not find itself.
  EXPECT_EQ(b1->Closest("btn"), nullptr);
  EXPECT_EQ(s1->Closest("p"), nullptr);
}

TEST(Selectors, ClassesFollowTheAttributeAndSetClass) {
  auto document = doc::ElementDocument::FromMarkup(nullptr, tree, "tree.rml");
  doc::Element* b2 = document->GetElementById("b2");
  // Setting a class twice adds it once, after the existing "amber".
  b2->SetClass("hot", true);
  b2->SetClass("hot", true);
  EXPECT_EQ(b2->GetAttribute<doc::String>("class", ""), "amber hot");
  EXPECT_EQ(document->QuerySelector(".hot"), b2);
  // Setting the attribute replaces the whole class set; the double space yields just x and y.
  b2->SetAttribute("class", "x  y");
  EXPECT_FALSE(b2->IsClassSet("hot"));
  EXPECT_TRUE(b2->IsClassSet("y"));
  b2->SetClass("x", false);
  b2->SetClass("y", false);
  // Clearing the last class removes the attribute itself.
  EXPECT_FALSE(b2->HasAttribute("class"));
}

struct SpecificityCase {
  const char* selector;
  int specificity;
};

TEST(Selectors, Specificity) {
  // Weights: id 65536; class, attribute or pseudo class 256; type 1; * 0. So "p.a[x]:hover" gives
  // 1 + 3 × 256 = 769.
  const SpecificityCase cases[] = {
      {"*", 0},
      {"p", 1},
      {".a", 256},
      {"[x]", 256},
      {"[x=\"1\"]", 256},
      {":hover", 256},
      {"#x", 65536},
      {"p.a[x]:hover", 1 + 3 * 256},
      {"div > p #x", 65536 + 2},
  };
  for (const auto& c : cases) {
    std::string error;
    auto list = doc::ParseSelectorList(c.selector, error);
    // With no comma each selector parses to a list of one; on failure error holds the reason.
    ASSERT_TRUE(list && list->size() == 1) << c.selector << ": " << error;
    EXPECT_EQ(list->front().Specificity(), c.specificity) << c.selector;
  }
}

TEST(Selectors, DescendantChainsOnDeepTreesStayFast) {
  // Without cutting the search short this would try every way of spreading
  // thirty compounds over a hundred ancestors.
  std::string markup;
  // A chain of 100 nested divs with one span at the bottom.
  for (int i = 0; i < 100; ++i) markup += "<div>";
  markup += "<span id=\"leaf\"/>";
  auto document = doc::ElementDocument::FromMarkup(nullptr, markup, "deep.rml");
  std::string selector = "nomatch";
  // The leading "nomatch" compound matches no ancestor, so no placement of the 30 div compounds
  // can succeed and the result must be empty.
  for (int i = 0; i < 30; ++i) selector += " div";
  selector += " span";
  doc::ElementList found;
  document->QuerySelectorAll(found, selector);
  EXPECT_TRUE(found.empty());
  // A descendant chain that does match on the same deep tree is still found.
  EXPECT_NE(document->QuerySelector("div div div span"), nullptr);
}

}  // namespace
