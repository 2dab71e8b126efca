/*
 * Tests element trees built from markup: replacing children with SetInnerRML, typed attributes,
 * cloning, and encoding text for markup. Most tests build a document with FromMarkup and no
 * context, change it, and check what GetElementById and QuerySelectorAll return. The last two
 * tests check that the answers the document keeps between queries never go stale after any kind of
 * change or a removal.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/ui/doc/log_capture.h"
#include "ui/doc/element_document.h"
#include "ui/doc/rml.h"

namespace {

TEST(Element, SetInnerRmlReplacesChildren) {
  LogCapture log;
  auto document = doc::ElementDocument::FromMarkup(
      nullptr, "<div id=\"group\" buttons=\"main\"><span id=\"old\">from the document</span></div>", "g.rml");
  Rml::Element* group = document->GetElementById("group");
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->HasChildNodes());

  // The new markup replaces the old span, so old must no longer be found by id, while the new btn
  // elements belong to the same document.
  group->SetInnerRML("<btn i=\"0\" class=\"plate\"><fit class=\"label\" least=\"13\" keep=\"3\" text=\"PLAY\"/></btn>"
                     "<btn i=\"1\" class=\"gear\"><img src=\"cog.png?21\"/></btn>");
  EXPECT_EQ(document->GetElementById("old"), nullptr);
  ASSERT_EQ(group->GetNumChildren(), 2);
  Rml::ElementList buttons;
  document->QuerySelectorAll(buttons, "[buttons] > btn");
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[1]->GetAttribute<int>("i", -1), 1);
  EXPECT_EQ(buttons[0]->GetOwnerDocument(), document.get());
  Rml::Element* fit = document->QuerySelector("btn.plate fit");
  ASSERT_NE(fit, nullptr);
  EXPECT_EQ(fit->GetAttribute<Rml::String>("text", ""), "PLAY");
  EXPECT_EQ(fit->Closest("btn"), buttons[0]);

  // Empty markup removes every child.
  group->SetInnerRML("");
  EXPECT_FALSE(group->HasChildNodes());
  EXPECT_EQ(document->QuerySelector("btn"), nullptr);
  EXPECT_EQ(log.problems, 0) << log.All();
}

TEST(Element, SetInnerRmlMarksStyleDirty) {
  auto document = doc::ElementDocument::FromMarkup(nullptr, "<style>b { color: #050000 }</style><p id=\"p\"/>", "d");
  // The first update settles the style, so the dirty flag below can only come from SetInnerRML;
  // the second computes b's colour, whose red part #05 is 5.
  document->UpdateDocument();
  document->GetElementById("p")->SetInnerRML("<b id=\"b\">x</b>");
  EXPECT_TRUE(document->IsStyleDirty());
  document->UpdateDocument();
  EXPECT_EQ(document->GetElementById("b")->GetComputedValues().color().red, 5);
}

TEST(Element, TypedAttributes) {
  doc::Element e("fit");
  EXPECT_EQ(e.GetAttribute<int>("i", -1), -1);
  e.SetAttribute("i", 12);
  EXPECT_EQ(e.GetAttribute<int>("i", -1), 12);
  // Text that is not a number reads back as the default.
  e.SetAttribute("i", "twelve");
  EXPECT_EQ(e.GetAttribute<int>("i", -1), -1);
  // These floats need many digits, so the attribute must keep enough of them to read back the very
  // same float.
  for (float f : {0.1f, 2.2479391f, 1.0f / 3.0f, 1e-7f, 12345.678f}) {
    e.SetAttribute("dp", f);
    EXPECT_EQ(e.GetAttribute<float>("dp", 0.0f), f) << "a float attribute reads back exactly";
  }
  e.SetAttribute("done", std::string("120|A \"B\""));
  EXPECT_EQ(e.GetAttribute<std::string>("done", ""), "120|A \"B\"");
  e.RemoveAttribute("done");
  EXPECT_FALSE(e.HasAttribute("done"));
  EXPECT_EQ(e.GetAttribute<std::string>("done", "none"), "none");
}

TEST(Element, CloneKeepsAttributesClassesAndProperties) {
  doc::Element e("div");
  e.SetInnerRML("<span class=\"a\">x</span>");
  e.SetClass("hot", true);
  e.SetProperty("font-size", "11px");
  doc::ElementPtr copy = e.Clone();
  EXPECT_TRUE(copy->IsClassSet("hot"));
  ASSERT_NE(copy->GetLocalProperty(doc::PropertyId::FontSize), nullptr);
  EXPECT_EQ(copy->GetInnerRML(), "<span class=\"a\">x</span>");
}

TEST(EncodeRml, EncodesTheFourCharacters) {
  // Only <, >, " and & are encoded; the apostrophe is left as it is.
  EXPECT_EQ(Rml::StringUtilities::EncodeRml("a<b>\"c\"&d'e"), "a&lt;b&gt;&quot;c&quot;&amp;d'e");
  EXPECT_EQ(Rml::StringUtilities::EncodeRml("\xC2\xA0\xE2\x80\xA6"), "\xC2\xA0\xE2\x80\xA6");
}

// What goes through EncodeRml into an attribute and into text comes back
// unchanged, for chosen and random strings.
TEST(EncodeRml, RoundTripsThroughMarkup) {
  std::vector<std::string> samples = {
      "plain",       "<", "\"quoted\"", "&amp; stays literal", "a > b < c", "&#65; &nbsp; &unknown;",
      "UPDATE ALL (12)", "\xC3\xA9t\xC3\xA9 \xE2\x9C\x93", "{{ not a binding", "x}}", "100% & more",
  };
  // A fixed seed makes the 300 random samples the same on every run; each is 1 to 12 characters
  // drawn from an alphabet full of markup characters.
  std::mt19937 random(8);
  const std::string alphabet = "<>&\"';#{}xX0 a\xC2\xA0";
  for (int n = 0; n < 300; ++n) {
    std::string s;
    int length = static_cast<int>(random() % 12) + 1;
    for (int i = 0; i < length; ++i) s += alphabet[random() % alphabet.size()];
    if (s.find_first_not_of(" ") == std::string::npos) s += "x";  // white space alone is not kept as text
    samples.push_back(s);
  }
  for (const std::string& s : samples) {
    LogCapture log;
    doc::Element root("div");
    std::string encoded = Rml::StringUtilities::EncodeRml(s);
    // The same encoded text goes into an attribute and into the element's text, and both must
    // decode back to s.
    root.SetInnerRML("<fit text=\"" + encoded + "\">" + encoded + "</fit>");
    Rml::Element* fit = root.GetFirstChild();
    ASSERT_NE(fit, nullptr) << s;
    EXPECT_EQ(fit->GetAttribute<std::string>("text", ""), s);
    ASSERT_NE(fit->GetFirstChild(), nullptr) << s;
    // The first child of fit is its text node, read back without encoding.
    EXPECT_EQ(static_cast<doc::ElementText*>(fit->GetFirstChild())->GetText(), s);
    EXPECT_EQ(Rml::StringUtilities::DecodeRml(encoded), s);
    // Writing the tree out and reading it again changes nothing.
    std::string once = root.GetInnerRML();
    doc::Element again("div");
    again.SetInnerRML(once);
    EXPECT_EQ(again.GetInnerRML(), once) << s;
    EXPECT_EQ(log.problems, 0) << s << "\n" << log.All();
  }
}

// The document keeps the answers of its own queries while nothing changed;
// every kind of change must show in the next answer.
TEST(Element, QueriesFromTheDocumentFollowEveryChange) {
  struct Case {
    const char* name;
    std::function<void(doc::ElementDocument&)> change;
    const char* selector;
    std::vector<std::string> ids;
  };
  auto by_id = [](doc::ElementDocument& d, const char* id) { return d.GetElementById(id); };
  // Each case starts from a fresh document: row holding btn a (i=1, class hot) and btn b (i=2).
  const std::vector<Case> cases = {
      {"a class set", [&](auto& d) { by_id(d, "b")->SetClass("hot", true); }, ".hot", {"a", "b"}},
      {"a class taken off", [&](auto& d) { by_id(d, "a")->SetClass("hot", false); }, ".hot", {}},
      {"an attribute changed", [&](auto& d) { by_id(d, "b")->SetAttribute("i", 7); }, "btn[i=\"7\"]", {"b"}},
      {"an attribute removed", [&](auto& d) { by_id(d, "a")->RemoveAttribute("i"); }, "btn[i]", {"b"}},
      {"an element removed", [&](auto& d) { by_id(d, "row")->RemoveChild(by_id(d, "a")); }, "btn", {"b"}},
      {"an element added",
       [&](auto& d) {
         auto extra = std::make_unique<doc::Element>("btn");
         extra->SetId("c");
         by_id(d, "row")->AppendChild(std::move(extra));
       },
       "btn", {"a", "b", "c"}},
      {"the inner markup replaced", [&](auto& d) { by_id(d, "row")->SetInnerRML("<btn id=\"n\"/>"); }, "btn", {"n"}},
      {"a pseudo-class set", [&](auto& d) { by_id(d, "b")->SetPseudoClass("hover", true); }, "btn:hover", {"b"}},
      {"an id changed", [&](auto& d) { by_id(d, "b")->SetId("z"); }, "#z", {"z"}},
  };
  for (const Case& c : cases) {
    auto document = doc::ElementDocument::FromMarkup(
        nullptr, "<div id=\"row\"><btn id=\"a\" i=\"1\" class=\"hot\"/><btn id=\"b\" i=\"2\"/></div>", "q.rml");
    Rml::ElementList before;
    // Querying before the change lets the document keep an answer that the change must then
    // invalidate.
    document->QuerySelectorAll(before, c.selector);
    ASSERT_NE(document->GetElementById("a"), nullptr) << c.name;
    c.change(*document);
    // Asking twice checks that an answer kept from the first ask after the change is also right.
    for (int ask = 0; ask < 2; ++ask) {
      Rml::ElementList found;
      document->QuerySelectorAll(found, c.selector);
      std::vector<std::string> ids;
      for (Rml::Element* element : found) ids.push_back(element->GetId());
      EXPECT_EQ(ids, c.ids) << c.name << ", asked " << ask + 1 << " times after the change";
      for (const std::string& id : c.ids) EXPECT_NE(document->GetElementById(id), nullptr) << c.name << ": " << id;
    }
  }
}

// Answers kept from before an element was removed never hand it out again.
TEST(Element, ARemovedElementIsNotFoundAgain) {
  auto document = doc::ElementDocument::FromMarkup(nullptr, "<div id=\"row\"><p id=\"gone\"/></div>", "r.rml");
  Rml::ElementList before;
  document->QuerySelectorAll(before, "p");
  ASSERT_EQ(before.size(), 1u);
  ASSERT_NE(document->GetElementById("gone"), nullptr);
  // RemoveChild hands back ownership of the removed element, so it stays alive while the document
  // must no longer return it.
  Rml::ElementPtr removed = document->GetElementById("row")->RemoveChild(before[0]);
  ASSERT_NE(removed, nullptr);
  Rml::ElementList after;
  document->QuerySelectorAll(after, "p");
  EXPECT_TRUE(after.empty());
  EXPECT_EQ(document->GetElementById("gone"), nullptr);
}

}  // namespace
