// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/ui/doc/log_capture.h"
#include "ui/doc/element.h"
#include "ui/doc/element_document.h"

namespace {

// One table row: the markup to parse, what GetInnerRML must write back, and whether parsing should
// log at least one problem.
struct MarkupCase {
  const char* name;
  const char* input;
  const char* canonical;  // GetInnerRML after parsing
  bool logged;            // a problem is reported
};

class MarkupTable : public testing::TestWithParam<MarkupCase> {};

// Each row parses into a fresh div. The LogCapture is created before SetInnerRML, so anything
// logged while parsing is counted.
TEST_P(MarkupTable, ParsesAndRecovers) {
  const MarkupCase& c = GetParam();
  LogCapture log;
  doc::Element root("div");
  root.SetInnerRML(c.input);
  EXPECT_EQ(root.GetInnerRML(), c.canonical);
  // Only whether any problem was logged is checked, not how many; All() prints the messages when
  // the check fails.
  EXPECT_EQ(log.problems > 0, c.logged) << log.All();
}

// Recovering rows still produce usable output. For example, the inner span in "MisnestedEndTag" is
// closed by the outer end tag and the following text stays outside, while "UnclosedQuote" and
// "TagCutOff" lose all of their content.
const MarkupCase markup_cases[] = {
    {"Nested", "<div id=\"a\"><span class=\"x y\">hi</span></div>",
     "<div id=\"a\"><span class=\"x y\">hi</span></div>", false},
    {"AttributeForms", "<p a=1 b='2' c d = \"4\"/>", "<p a=\"1\" b=\"2\" c=\"\" d=\"4\"/>", false},
    {"TagsLowerCased", "<DIV ID=\"x\">t</Div>", "<div id=\"x\">t</div>", false},
    {"Entities", "<p t=\"&lt;&quot;\">a &amp; b &lt;c&gt; &#65;&#x42;&apos;</p>",
     "<p t=\"&lt;&quot;\">a &amp; b &lt;c&gt; AB'</p>", false},
    {"NoBreakSpace", "a&nbsp;b", "a\xC2\xA0" "b", false},
    {"CommentsAndDeclarations", "<?xml version=\"1.0\"?><!DOCTYPE x>a<!-- <b> -->b", "ab", false},
    {"Cdata", "<![CDATA[<x>&amp;]]>", "&lt;x&gt;&amp;amp;", false},
    {"WhitespaceBetweenTagsDropped", "<p/>  \n  <q/>", "<p/><q/>", false},
    {"VoidTagsNeedNoClose", "<img src=\"a.png?13\"><p>t</p>", "<img src=\"a.png?13\"/><p>t</p>", false},
    {"BindingMayHoldOperators", "{{ a < b && c > d }}", "{{ a &lt; b &amp;&amp; c &gt; d }}", false},
    {"UnclosedBindingIsText", "{{ a <b>x</b>", "&#123;{ a <b>x</b>", false},
    {"UnclosedTag", "<div><span>a", "<div><span>a</span></div>", true},
    {"MisnestedEndTag", "<div><span>a</div>b", "<div><span>a</span></div>b", true},
    {"StrayEndTag", "</p>text", "text", true},
    {"StrayGreaterThan", "a > b", "a &gt; b", true},
    {"StrayLessThan", "a < b", "a &lt; b", true},
    {"LessThanAtEnd", "a<", "a&lt;", true},
    {"UnknownEntity", "x &foo; y", "x &amp;foo; y", true},
    {"BareAmpersand", "fish & chips", "fish &amp; chips", true},
    {"BadCodePoints", "&#0;&#xD800;&#x110000;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", true},
    {"HugeCodePoint", "&#99999999999;", "&amp;#99999999999;", true},
    {"UnclosedQuote", "<div class=\"a>b</div>", "", true},
    {"LessThanInsideTag", "<div <span>x</span>", "<span>x</span>", true},
    {"TagCutOff", "<div id=", "", true},
    {"UnclosedComment", "a<!-- open", "a", true},
    {"StyleRefusedInFragment", "<style>p{}</style>x", "x", true},
    {"JunkInEndTag", "<b>x</b junk>", "<b>x</b>", true},
};

// The name generator reports each case under its row name. gtest requires these names to be unique
// and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Markup, MarkupTable, testing::ValuesIn(markup_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// 5000 unclosed divs must neither crash the parser nor nest all the way down: the kept depth must
// fall between 50 and 1000.
TEST(Markup, DeepNestingIsFlattenedNotFatal) {
  LogCapture log;
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<div>";
  deep += "x";
  doc::Element root("div");
  root.SetInnerRML(deep);
  int depth = 0;
  // The walk follows first children only and stops at the first child that is not a div, such as
  // the text "x".
  for (doc::Element* e = root.GetFirstChild(); e && e->GetTagName() == "div"; e = e->GetFirstChild()) ++depth;
  EXPECT_GT(depth, 50);
  EXPECT_LT(depth, 1000);
  EXPECT_GT(log.problems, 0);
  // Problems must be reported, but a single broken input may add no more than 25 messages.
  EXPECT_LE(log.messages.size(), 25u) << "a broken file must not flood the log";
}

TEST(Markup, DocumentUnwrapsBodyAndCollectsStyle) {
  LogCapture log;
  // A whole document, not a fragment: its head gives the title and the style sheet, and its body
  // is unwrapped, so the body's attributes and classes land on the document element itself.
  auto document = doc::ElementDocument::FromMarkup(nullptr,
                                                   "<rml><head><title>T</title>"
                                                   "<style>p { color: #102030; }</style></head>"
                                                   "<body data-model=\"launcher\" class=\"root\"><p id=\"x\">a</p>"
                                                   "</body></rml>",
                                                   "memory.rml");
  // The style is applied only on update, so this must come before computed values are read.
  document->UpdateDocument();
  EXPECT_EQ(document->GetTitle(), "T");
  EXPECT_EQ(document->GetAttribute<doc::String>("data-model", ""), "launcher");
  EXPECT_TRUE(document->IsClassSet("root"));
  EXPECT_EQ(document->GetInnerRML(), "<p id=\"x\">a</p>");
  doc::Element* p = document->GetElementById("x");
  ASSERT_NE(p, nullptr);
  // #102030 splits into the bytes 0x10, 0x20 and 0x30, with alpha 255 because the colour gives
  // none.
  EXPECT_EQ(p->GetComputedValues().color(), (doc::Colourb{0x10, 0x20, 0x30, 255}));
  EXPECT_EQ(log.problems, 0) << log.All();
}

}  // namespace
