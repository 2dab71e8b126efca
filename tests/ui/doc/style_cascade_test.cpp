/*
 * Checks how style rules reach computed values: which rule wins, inheritance, inline and
 * program-set properties, pseudo classes, restyling after changes, length resolution with the
 * density ratio, keyword and colour parsing, and sheets linked from files. Styled builds a
 * document without a context from a sheet and a body and runs one UpdateDocument. RedOf reads the
 * red channel of #t, and the cases use distinct red values to mark which rule won. The context
 * tests use ContextFixture, which initialises the library and creates a context before each test
 * and shuts it down afterwards. LogCapture counts logged problems so a test can require none or an
 * exact number.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/doc/log_capture.h"
#include "ui/doc/context.h"
#include "ui/doc/core.h"
#include "ui/doc/element_document.h"
#include "ui/doc/style_sheet.h"

namespace {

// The style block goes before the body, and one UpdateDocument computes values before the document
// is returned.
std::unique_ptr<doc::ElementDocument> Styled(const std::string& sheet, const std::string& body) {
  auto document = doc::ElementDocument::FromMarkup(nullptr, "<style>" + sheet + "</style>" + body, "cascade.rml");
  document->UpdateDocument();
  return document;
}

// -1 marks a missing #t and cannot be confused with a channel value of 0–255.
int RedOf(doc::ElementDocument& document) {
  doc::Element* t = document.GetElementById("t");
  return t ? t->GetComputedValues().color().red : -1;
}

struct CascadeCase {
  const char* name;
  const char* sheet;
  const char* body;  // the element to check has id "t"
  int red;           // red channel of its colour
};

class CascadeOrder : public testing::TestWithParam<CascadeCase> {};

TEST_P(CascadeOrder, WinnerDecidesTheColour) {
  LogCapture log;
  auto document = Styled(GetParam().sheet, GetParam().body);
  EXPECT_EQ(RedOf(*document), GetParam().red);
  EXPECT_EQ(log.problems, 0) << log.All();
}

// Specificity beats order either way round. Among equals the later rule wins, whatever the order
// of names in the class attribute, and an attribute ties with a class. A comma list keeps its own
// place in the sheet. ChildCombinator expects the default 255 because the span's parent is p, not
// div. SecondSheetComesLater closes the style tag and opens a second one.
const CascadeCase cascade_cases[] = {
    {"ClassBeatsEarlierType", "p { color: rgb(1,0,0); } .a { color: rgb(2,0,0); }", "<p id=\"t\" class=\"a\"/>", 2},
    {"ClassBeatsLaterType", ".a { color: rgb(2,0,0); } p { color: rgb(1,0,0); }", "<p id=\"t\" class=\"a\"/>", 2},
    {"IdBeatsClasses", "#t { color: rgb(3,0,0); } .a.b.c { color: rgb(2,0,0); }", "<p id=\"t\" class=\"a b c\"/>", 3},
    {"LaterWinsATie", ".a { color: rgb(1,0,0); } .b { color: rgb(2,0,0); }", "<p id=\"t\" class=\"b a\"/>", 2},
    {"AttributeTiesWithClass", ".a { color: rgb(1,0,0); } [x] { color: rgb(2,0,0); }", "<p id=\"t\" x=\"\" class=\"a\"/>",
     2},
    {"CommaListKeepsPlace", ".a, q { color: rgb(1,0,0); } p { color: rgb(2,0,0); } .a { color: rgb(3,0,0); }",
     "<p id=\"t\" class=\"a\"/>", 3},
    {"StyleAttributeBeatsId", "#t { color: rgb(3,0,0); }", "<p id=\"t\" style=\"color: rgb(9,0,0)\"/>", 9},
    {"Inherited", "div { color: rgb(5,0,0); }", "<div><span id=\"t\">x</span></div>", 5},
    {"OwnRuleBeatsInherited", "div { color: rgb(5,0,0); } span { color: rgb(6,0,0); }",
     "<div><span id=\"t\">x</span></div>", 6},
    {"ChildCombinator", "div > span { color: rgb(7,0,0); }", "<div><p><span id=\"t\"/></p></div>", 255},
    {"SecondSheetComesLater", ".a { color: rgb(1,0,0); } </style><style> .a { color: rgb(2,0,0); }",
     "<p id=\"t\" class=\"a\"/>", 2},
};

// The fourth argument names each instance after its case's name field.
INSTANTIATE_TEST_SUITE_P(Cascade, CascadeOrder, testing::ValuesIn(cascade_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cascade, ProgramPropertiesWinAndRemovingThemShowsTheSheet) {
  LogCapture log;
  auto document = Styled("#t { background-color: #102030; border-top-color: #405060; }",
                         "<btn id=\"t\" style=\"background-color: #111111\"/>");
  doc::Element* t = document->GetElementById("t");
  // The style attribute's #111111 beats the #t rule.
  EXPECT_EQ(t->GetComputedValues().background_color(), (doc::Colourb{0x11, 0x11, 0x11, 255}));

  // Property values set in code override both; rgb() and hex forms are both accepted.
  EXPECT_TRUE(t->SetProperty("background-color", "rgb(255, 184, 77)"));
  EXPECT_TRUE(t->SetProperty("border-top-color", "#ffb84d"));
  document->UpdateDocument();
  EXPECT_EQ(t->GetComputedValues().background_color(), (doc::Colourb{255, 184, 77, 255}));
  EXPECT_EQ(t->GetComputedValues().border_top_color(), (doc::Colourb{255, 184, 77, 255}));

  // After removal the sheet's values show rather than the style attribute's #111111, so
  // SetProperty had replaced the inline value.
  t->RemoveProperty("background-color");
  t->RemoveProperty("border-top-color");
  document->UpdateDocument();
  EXPECT_EQ(t->GetComputedValues().background_color(), (doc::Colourb{0x10, 0x20, 0x30, 255}));
  EXPECT_EQ(t->GetComputedValues().border_top_color(), (doc::Colourb{0x40, 0x50, 0x60, 255}));

  // An invalid value and an unknown name each return false and log one problem, hence the count of
  // 2.
  EXPECT_FALSE(t->SetProperty("font-size", "huge"));
  EXPECT_FALSE(t->SetProperty("no-such-thing", "1px"));
  EXPECT_EQ(log.problems, 2);
}

TEST(Cascade, HoverRulesApplyWhileHovered) {
  auto document = Styled("btn { color: #010000; } btn:hover { color: #020000; }", "<btn id=\"t\"/>");
  doc::Element* t = document->GetElementById("t");
  EXPECT_EQ(RedOf(*document), 1);
  t->SetPseudoClass("hover", true);
  // The colour is read after UpdateDocument has restyled the hovered element.
  document->UpdateDocument();
  EXPECT_EQ(RedOf(*document), 2);
}

// Only what changed is styled again; each change must still reach every
// element whose values depend on it.
TEST(Cascade, ALaterChangeReachesWhatDependsOnIt) {
  // #t inherits colour 1 from #p and takes 150% of #p's 10 px, so 15 px; ".on #t" gives 3 and
  // "#p:hover #t" gives 4, both beating the inherited value; #own keeps its own 8 throughout.
  const char* const sheet =
      "#p { color: rgb(1,0,0); font-size: 10px; } .on #t { color: rgb(3,0,0); }"
      "#p:hover #t { color: rgb(4,0,0); } #own { color: rgb(8,0,0); } #t { font-size: 150%; }";
  const char* const body = "<div id=\"p\"><div><span id=\"t\">x</span><b id=\"own\">y</b></div></div>";
  const struct {
    const char* what;
    void (*change)(doc::ElementDocument&);
    int red;          // of #t
    float font_size;  // of #t
    int own_red;      // of #own, which has a colour of its own
  } cases[] = {
      {"nothing", [](doc::ElementDocument&) {}, 1, 15, 8},
      {"an inherited inline colour two levels up",
       [](doc::ElementDocument& d) { d.GetElementById("p")->SetProperty("color", "rgb(2,0,0)"); }, 2, 15, 8},
      {"an inline font size that a percentage follows",
       [](doc::ElementDocument& d) { d.GetElementById("p")->SetProperty("font-size", "20px"); }, 1, 30, 8},
      {"a class that a descendant rule needs",
       [](doc::ElementDocument& d) { d.GetElementById("p")->SetClass("on", true); }, 3, 15, 8},
      {"a pseudo class that a descendant rule needs",
       [](doc::ElementDocument& d) { d.GetElementById("p")->SetPseudoClass("hover", true); }, 4, 15, 8},
      {"a new style sheet",
       [](doc::ElementDocument& d) {
         // The copied sheet gets the new rule appended after its own rules and then replaces the
         // document's sheet. span gets 5 because the "#t" rule sets only font size, and an
         // inherited colour loses to any matching rule.
         doc::StyleSheet sheet = d.GetStyleSheet();
         sheet.Append(doc::ParseStyleSheet("span { color: rgb(5,0,0); }", "later"));
         d.SetStyleSheet(std::move(sheet));
       },
       5, 15, 8},
  };
  // Each case starts from a fresh document, so changes don't accumulate.
  for (const auto& c : cases) {
    auto document = Styled(sheet, body);
    c.change(*document);
    document->UpdateDocument();
    const doc::Element* t = document->GetElementById("t");
    EXPECT_EQ(t->GetComputedValues().color().red, c.red) << c.what;
    EXPECT_FLOAT_EQ(t->GetComputedValues().font_size(), c.font_size) << c.what;
    // Child 0 of #t is its text "x", which must take the new colour too.
    EXPECT_EQ(t->GetChild(0)->GetComputedValues().color().red, c.red) << c.what << ": the text inherits it";
    // #own is a sibling with its own colour rule and stays 8 in every case.
    EXPECT_EQ(document->GetElementById("own")->GetComputedValues().color().red, c.own_red) << c.what;
  }
  // And back again when the change is undone.
  auto document = Styled(sheet, body);
  doc::Element* p = document->GetElementById("p");
  // Both changes are applied in one update and undone in the next, which must bring back the
  // colour 1 inherited from #p.
  p->SetProperty("color", "rgb(2,0,0)");
  p->SetClass("on", true);
  document->UpdateDocument();
  p->RemoveProperty("color");
  p->SetClass("on", false);
  document->UpdateDocument();
  EXPECT_EQ(RedOf(*document), 1);
}

// The styling walks down only to what changed: a change deep inside one
// branch, after others were styled, is still found, and leaves the rest.
TEST(Cascade, AChangeDeepInsideIsStyledWhereverItIs) {
  // #a passes red 1 down to x through a div; y under #b matches no rule, so it shows the default
  // 255.
  auto document = Styled("#a { color: rgb(1,0,0); } .hot { color: rgb(9,0,0); }",
                         "<div id=\"a\"><div><p id=\"x\">x</p></div></div>"
                         "<div id=\"b\"><div id=\"inner\"><p id=\"y\">y</p></div></div>");
  doc::Element* x = document->GetElementById("x");
  doc::Element* y = document->GetElementById("y");
  const auto red = [](const doc::Element* e) { return int{e->GetComputedValues().color().red}; };

  x->SetClass("hot", true);
  document->UpdateDocument();
  EXPECT_EQ(red(x), 9);
  EXPECT_EQ(red(x->GetChild(0)), 9) << "the text inherits it";
  EXPECT_EQ(red(y), 255) << "the default colour";

  // Changing y after x was styled reaches y and its text, and leaves x at 9.
  y->SetProperty("color", "rgb(7,0,0)");
  document->UpdateDocument();
  EXPECT_EQ(red(y), 7);
  EXPECT_EQ(red(y->GetChild(0)), 7);
  EXPECT_EQ(red(x), 9);

  // A copy of a styled element moved into a styled branch.
  doc::Element* copy = document->GetElementById("inner")->AppendChild(x->Clone());
  // The clone carries class hot, so once it is appended to #inner it styles to 9 there too.
  document->UpdateDocument();
  EXPECT_EQ(red(copy), 9);
  EXPECT_EQ(red(copy->GetChild(0)), 9);

  // x falls back to 1 inherited from #a and y to the default, while the copy keeps its own class
  // and stays 9.
  x->SetClass("hot", false);
  y->RemoveProperty("color");
  document->UpdateDocument();
  EXPECT_EQ(red(x), 1) << "inherited from #a again";
  EXPECT_EQ(red(x->GetChild(0)), 1);
  EXPECT_EQ(red(y), 255) << "the default colour";
  EXPECT_EQ(red(copy), 9);
}

// Styled has already run an update, so nothing is dirty; a class change marks the style dirty
// until the next UpdateDocument.
TEST(Cascade, IdleUpdateDoesNotDirtyLayout) {
  auto document = Styled("p { width: 5px; }", "<p id=\"t\"/>");
  EXPECT_FALSE(document->IsStyleDirty());
  document->GetElementById("t")->SetClass("x", true);
  EXPECT_TRUE(document->IsStyleDirty());
  document->UpdateDocument();
  EXPECT_FALSE(document->IsStyleDirty());
}

class ContextFixture : public testing::Test {
 protected:
  // Each test gets a freshly initialised library and an 854 × 480 context with no render
  // interface; TearDown shuts the library down.
  void SetUp() override {
    ASSERT_TRUE(doc::Initialise());
    context = doc::CreateContext("test", {854, 480});
    ASSERT_NE(context, nullptr);
  }
  void TearDown() override { doc::Shutdown(); }

  // log is built with the fixture, before SetUp runs, so it counts problems from setup as well as
  // from the test.
  LogCapture log;
  doc::Context* context = nullptr;
};

TEST_F(ContextFixture, LengthsResolveWithTheRatio) {
  // With a ratio of 2 each dp length doubles: a 10dp font size is 20 px, a 1dp top margin 2 px,
  // 4dp padding 8 px, a 1dp border 2 px and a 3dp min height 6 px.
  context->SetDensityIndependentPixelRatio(2.0f);
  doc::ElementDocument* document = context->LoadDocumentFromMemory(
      "<style>"
      "div { font-size: 10dp; line-height: 1.5; width: 50%; height: 12px; margin: 1dp 2px 3% auto;"
      "      padding: 4dp; border: 1dp #ff0000; max-width: none; min-height: 3dp; opacity: 2; z-index: 4; }"
      "span { font-size: 150%; }"
      "em { font-size: 10px; line-height: 20px; }"
      "</style><div id=\"d\"><span id=\"s\">x</span><em id=\"e\"/></div>");
  const auto& d = document->GetElementById("d")->GetComputedValues();
  EXPECT_FLOAT_EQ(d.font_size(), 20.0f);
  // A number line height multiplies the font size: 1.5 × 20 = 30.
  EXPECT_FLOAT_EQ(d.line_height(), 30.0f);
  EXPECT_EQ(d.width().type, doc::Style::LengthPercentageAuto::Type::Percentage);
  EXPECT_FLOAT_EQ(d.width().value, 50.0f);
  // The percentage stays unresolved in the computed value; Resolve supplies the base, and 50% of
  // 300 is 150.
  EXPECT_FLOAT_EQ(d.width().Resolve(300.0f, 0.0f), 150.0f);
  EXPECT_FLOAT_EQ(d.height().value, 12.0f);
  EXPECT_FLOAT_EQ(d.margin_top().value, 2.0f);
  EXPECT_FLOAT_EQ(d.margin_right().value, 2.0f);
  EXPECT_EQ(d.margin_bottom().type, doc::Style::LengthPercentageAuto::Type::Percentage);
  EXPECT_EQ(d.margin_left().type, doc::Style::LengthPercentageAuto::Type::Auto);
  EXPECT_FLOAT_EQ(d.padding_left().value, 8.0f);
  EXPECT_FLOAT_EQ(d.border_bottom_width(), 2.0f);
  EXPECT_EQ(d.border_left_color(), (doc::Colourb{255, 0, 0, 255}));
  // max-width: none comes out as the Auto type.
  EXPECT_EQ(d.max_width().type, doc::Style::LengthPercentageAuto::Type::Auto);
  EXPECT_FLOAT_EQ(d.min_height().value, 6.0f);
  // An opacity of 2 is clamped to 1.
  EXPECT_FLOAT_EQ(d.opacity(), 1.0f);
  EXPECT_EQ(d.z_index(), 4);
  EXPECT_EQ(d.display(), doc::Style::Display::Block);

  const auto& s = document->GetElementById("s")->GetComputedValues();
  // span's 150% of 20 px is 30, and the inherited 1.5 gives 1.5 × 30 = 45.
  EXPECT_FLOAT_EQ(s.font_size(), 30.0f);
  EXPECT_FLOAT_EQ(s.line_height(), 45.0f) << "a number line height is inherited as a number";
  EXPECT_EQ(s.display(), doc::Style::Display::Inline);
  const auto& e = document->GetElementById("e")->GetComputedValues();
  EXPECT_FLOAT_EQ(e.font_size(), 10.0f);
  EXPECT_FLOAT_EQ(e.line_height(), 20.0f);

  // A new ratio restyles every document.
  context->SetDensityIndependentPixelRatio(1.0f);
  // After the ratio goes back to 1, Update restyles the document, so 10dp becomes 10 px.
  context->Update();
  EXPECT_FLOAT_EQ(document->GetElementById("d")->GetComputedValues().font_size(), 10.0f);
  EXPECT_EQ(log.problems, 0) << log.All();
}

TEST_F(ContextFixture, KeywordsAndColours) {
  doc::ElementDocument* document = context->LoadDocumentFromMemory(
      "<style>#a { display: inline-block; position: absolute; visibility: hidden; text-align: center;"
      " white-space: nowrap; overflow: auto; font-family: \"title\"; color: #abc; background-color: #11223344; }"
      "#b { display: none; color: rgba(10, 20, 30, 0.5); border-color: red green; }"
      "#c { background-color: transparent; color: rgb(300, -5, 7) }</style>"
      "<p id=\"a\"><i id=\"in\"/></p><p id=\"b\"/><p id=\"c\"/>");
  const auto& a = document->GetElementById("a")->GetComputedValues();
  EXPECT_EQ(a.display(), doc::Style::Display::InlineBlock);
  EXPECT_EQ(a.position(), doc::Style::Position::Absolute);
  EXPECT_EQ(a.text_align(), doc::Style::TextAlign::Center);
  EXPECT_EQ(a.white_space(), doc::Style::WhiteSpace::Nowrap);
  EXPECT_EQ(a.overflow(), doc::Style::Overflow::Auto);
  EXPECT_EQ(a.font_family(), "title");
  // Three-digit hex doubles each digit, and eight-digit hex carries alpha 0x44.
  EXPECT_EQ(a.color(), (doc::Colourb{0xaa, 0xbb, 0xcc, 255}));
  EXPECT_EQ(a.background_color(), (doc::Colourb{0x11, 0x22, 0x33, 0x44}));
  const auto& inner = document->GetElementById("in")->GetComputedValues();
  EXPECT_EQ(inner.font_family(), "title");
  EXPECT_EQ(inner.visibility(), doc::Style::Visibility::Hidden);
  // visibility and font family pass down to the child, while overflow stays at its default.
  EXPECT_EQ(inner.overflow(), doc::Style::Overflow::Visible) << "overflow is not inherited";
  const auto& b = document->GetElementById("b")->GetComputedValues();
  // An rgba alpha of 0.5 becomes 128 of 255; "red green" sets top and bottom red and right and
  // left green (0,128,0).
  EXPECT_EQ(b.color(), (doc::Colourb{10, 20, 30, 128}));
  EXPECT_EQ(b.border_top_color(), (doc::Colourb{255, 0, 0, 255}));
  EXPECT_EQ(b.border_right_color(), (doc::Colourb{0, 128, 0, 255}));
  EXPECT_EQ(b.border_left_color(), (doc::Colourb{0, 128, 0, 255}));
  // Out-of-range rgb channels are clamped: 300 to 255 and -5 to 0.
  EXPECT_EQ(document->GetElementById("c")->GetComputedValues().color(), (doc::Colourb{255, 0, 7, 255}));

  document->Show();
  // Hidden visibility and display: none both report the element as not visible.
  EXPECT_FALSE(document->GetElementById("in")->IsVisible(true));
  EXPECT_FALSE(document->GetElementById("b")->IsVisible(true));
  EXPECT_TRUE(document->GetElementById("c")->IsVisible(true));
  // After Hide, IsVisible(true) reports c hidden while IsVisible(false) still reports it visible.
  document->Hide();
  EXPECT_FALSE(document->GetElementById("c")->IsVisible(true));
  EXPECT_TRUE(document->GetElementById("c")->IsVisible(false));
}

class DocFolder : public kv3test::TempFolder {
 public:
  // Writes content to the given name, relative to the temporary folder.
  void Write(const std::string& name, const std::string& content) const {
    kv3test::write_file(path() / name, content);
  }
};

TEST_F(ContextFixture, LinkedSheetsLoadInOrderAndAreCachedUntilCleared) {
  DocFolder folder;
  ASSERT_FALSE(folder.path().empty());
  // Sheets apply in document order: base.rcss (.a gives 1), the inline style (.a gives 2), then
  // late.rcss (.b gives 3). All three rules have specificity 256, so the last one wins with 3. The
  // hrefs resolve from the document's ui folder, and width 7 still comes from base.rcss.
  folder.Write("ui/launcher.rml",
               "<rml><head><link type=\"text/rcss\" href=\"sheets/base.rcss\"/>"
               "<style>.a { color: #020000; }</style>"
               "<link type=\"text/rcss\" href=\"late.rcss\"/></head>"
               "<body><p id=\"t\" class=\"a b\"/></body></rml>");
  folder.Write("ui/sheets/base.rcss", ".a { color: #010000; width: 7px; }");
  folder.Write("ui/late.rcss", ".b { color: #030000; }");
  std::string path = (folder.path() / "ui" / "launcher.rml").string();

  doc::ElementDocument* document = context->LoadDocument(path);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(RedOf(*document), 3);
  EXPECT_FLOAT_EQ(document->GetElementById("t")->GetComputedValues().width().value, 7.0f);

  // The file changes on disk, but the reload still shows 3 because the linked sheet comes from the
  // cache.
  folder.Write("ui/late.rcss", ".b { color: #040000; }");
  document->Close();
  // The closed document stops being counted only after Update.
  context->Update();
  EXPECT_EQ(context->GetNumDocuments(), 0);
  document = context->LoadDocument(path);
  EXPECT_EQ(RedOf(*document), 3) << "linked sheets are cached";

  // Clearing the cache makes the next load read late.rcss again and pick up 4.
  doc::Factory::ClearStyleSheetCache();
  document = context->LoadDocument(path);
  EXPECT_EQ(RedOf(*document), 4);
  EXPECT_EQ(log.problems, 0) << log.All();
}

TEST_F(ContextFixture, MissingFilesAreLoggedNotFatal) {
  DocFolder folder;
  // The missing linked sheet logs one problem, but the document still loads with its content.
  folder.Write("doc.rml", "<link type=\"text/rcss\" href=\"missing.rcss\"/><p id=\"t\">x</p>");
  doc::ElementDocument* document = context->LoadDocument((folder.path() / "doc.rml").string());
  ASSERT_NE(document, nullptr);
  EXPECT_NE(document->GetElementById("t"), nullptr);
  EXPECT_EQ(log.problems, 1) << log.All();
  // A missing document gives null and logs the second problem.
  EXPECT_EQ(context->LoadDocument((folder.path() / "none.rml").string()), nullptr);
  EXPECT_EQ(log.problems, 2);
}

}  // namespace
