/*
 * Tests how UiButton values become RmlUi markup and how that markup reaches a document.
 * button_markup turns one button into a btn element whose children depend on its kind.
 * group_markup joins a list of buttons, moving gears to the front. fill_button_groups writes each
 * group's markup into every element whose buttons attribute names it and records the markup in a
 * filled attribute. The fixture loads a small document with four such elements; the tests check
 * text encoding, the empty class, and that unchanged markup is not written again.
 */
#include "ui/model/button_markup.h"

#include "tests/ui/doc_engine_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sdlfe::UiButton;

// Pairs a button with the exact string button_markup must return; the name goes into the failure
// message.
struct MarkupCase {
    const char* name;
    UiButton button;
    std::string markup;
};

TEST(ButtonMarkup, EachKindGivesItsExactMarkup)
{
    // These cases pin the rules. Being off adds "off"; a non-empty second text adds "two" and a
    // sub fit using sub_keep. Only a kind of exactly "plate" raises the label's least from 11 to
    // 13. gear and seg ignore the label. tick puts the second text and the state into ver and
    // state fits and never adds "two". The state is unused outside tick, negative indexes print as
    // they are, and texts are entity-encoded.
    const MarkupCase cases[] = {
        {"plain on, no sub",
         {4, "PLAY", "", "big", true, 0, ""},
         R"(<btn i="4" class="big"><fit class="label" least="11" keep="3" text="PLAY"/></btn>)"},
        {"style words kept, no off or two",
         {7, "UPDATE ALL (12)", "", "amber updates pulse", true, 0, ""},
         R"m(<btn i="7" class="amber updates pulse"><fit class="label" least="11" keep="3" text="UPDATE ALL (12)"/></btn>)m"},
        {"off with a sub text and its keep",
         {2, "INSTALL", "v1.2.3 from /home/user", "wide", false, 6, "ignored"},
         R"(<btn i="2" class="wide off two"><fit class="label" least="11" keep="3" text="INSTALL"/>)"
         R"(<fit class="sub" least="10" keep="6" text="v1.2.3 from /home/user"/></btn>)"},
        {"plate shrinks only to 13",
         {0, "KORVATH 3", "", "plate", true, 0, ""},
         R"(<btn i="0" class="plate"><fit class="label" least="13" keep="3" text="KORVATH 3"/></btn>)"},
        {"plate words are not the plate kind",
         {1, "X", "", "plate big", true, 0, ""},
         R"(<btn i="1" class="plate big"><fit class="label" least="11" keep="3" text="X"/></btn>)"},
        {"gear is a picture only",
         {9, "SETTINGS", "sub", "gear", false, 2, ""},
         R"(<btn i="9" class="gear off two"><img src="cog.png?21"/></btn>)"},
        {"seg is the split update look",
         {3, "ignored", "", "seg", true, 0, ""},
         R"(<btn i="3" class="seg"><div class="divider"/><img src="download.png?17"/><div class="word">UPDATE</div></btn>)"},
        {"tick on",
         {11, "Quillmoor", "1.0.4", "tick", true, 0, "INSTALLED"},
         R"(<btn i="11" class="tick"><div class="mark"><img src="check.png?13"/></div>)"
         R"(<fit class="label" least="11" keep="3" text="Quillmoor"/><fit class="ver" least="11" text="1.0.4"/>)"
         R"(<fit class="state" least="10" text="INSTALLED"/></btn>)"},
        {"tick off never gets two",
         {12, "Korvath 1", "2.0", "tick wide", false, 5, ""},
         R"(<btn i="12" class="tick wide off"><div class="mark"><img src="check.png?13"/></div>)"
         R"(<fit class="label" least="11" keep="3" text="Korvath 1"/><fit class="ver" least="11" text="2.0"/>)"
         R"(<fit class="state" least="10" text=""/></btn>)"},
        {"negative index",
         {-1, "A", "", "", true, 0, ""},
         R"(<btn i="-1" class=""><fit class="label" least="11" keep="3" text="A"/></btn>)"},
        {"texts are encoded",
         {5, R"(<b> "x" & y)", R"(a"b)", "big", true, 1, ""},
         R"(<btn i="5" class="big two"><fit class="label" least="11" keep="3" text="&lt;b&gt; &quot;x&quot; &amp; y"/>)"
         R"(<fit class="sub" least="10" keep="1" text="a&quot;b"/></btn>)"},
        {"tick texts are encoded",
         {6, "<", "&", "tick", true, 0, "\">"},
         R"(<btn i="6" class="tick"><div class="mark"><img src="check.png?13"/></div>)"
         R"(<fit class="label" least="11" keep="3" text="&lt;"/><fit class="ver" least="11" text="&amp;"/>)"
         R"(<fit class="state" least="10" text="&quot;&gt;"/></btn>)"},
    };
    for (const MarkupCase& c : cases) {
        EXPECT_EQ(sdlfe::button_markup(c.button), c.markup) << c.name;
    }
}

// Builds an on button labelled "B" followed by its index, with the given kind; every other field
// keeps UiButton's default.
UiButton named(int index, const std::string& kind)
{
    UiButton button;
    button.index = index;
    button.label = "B" + std::to_string(index);
    button.kind = kind;
    button.on = true;
    return button;
}

TEST(ButtonMarkup, GearsGoFirstLaterOnesBeforeEarlierOnes)
{
    struct Case {
        std::vector<UiButton> buttons;
        std::vector<int> order;
    };
    // Only gears move: they go first, last one first, and the other buttons follow in their
    // original order. An empty list gives empty markup.
    const Case cases[] = {
        {{}, {}},
        {{named(0, "big")}, {0}},
        {{named(0, "a"), named(1, "gear"), named(2, "b"), named(3, "gear")}, {3, 1, 0, 2}},
        {{named(0, "gear"), named(1, "gear"), named(2, "gear")}, {2, 1, 0}},
        {{named(0, "a"), named(1, "b"), named(2, "c")}, {0, 1, 2}},
        // Only the exact kind moves.
        {{named(0, "a"), named(1, "gear big")}, {0, 1}},
    };
    for (const Case& c : cases) {
        std::string expected;
        for (const int index : c.order) {
            // The expected string is each button's own markup in the listed order, with nothing
            // between, so group_markup may add no separators.
            expected += sdlfe::button_markup(c.buttons[static_cast<std::size_t>(index)]);
        }
        EXPECT_EQ(sdlfe::group_markup(c.buttons), expected) << c.buttons.size() << " buttons";
    }
}

class ButtonGroups : public uitest::DocEngine {
protected:
    // The document has an element that names an existing group, two that name an absent group (one
    // of them with a child of its own), and one whose group a test later removes.
    void SetUp() override
    {
        DocEngine::SetUp();
        load_family(uitest::dejavu_sans(), "title");
        ASSERT_NE(load("", R"(<div id="cards" buttons="cards"></div>)"
                           R"(<div id="kept" buttons="nothing"><p id="doc_child">from the document</p></div>)"
                           R"(<div id="bare" buttons="nothing"></div>)"
                           R"(<div id="top" buttons="top">old</div>)"),
                  nullptr);
    }

    // Keys are the names used in the buttons attributes; "cards" holds a gear, so its element's
    // children come out in the order 1, 0.
    std::map<std::string, std::vector<UiButton>> groups{
        {"cards", {named(0, "big"), named(1, "gear")}},
        {"top", {named(5, "plate")}},
    };
};

TEST_F(ButtonGroups, FillsEachNamedGroupAndMarksEmptyOnes)
{
    sdlfe::fill_button_groups(*document, groups);
    context->Update();

    Rml::Element* cards = get("cards");
    // filled holds the markup last written, which a later fill compares against.
    EXPECT_EQ(cards->GetAttribute<std::string>("filled", "?"), sdlfe::group_markup(groups["cards"]));
    EXPECT_FALSE(cards->IsClassSet("empty"));
    ASSERT_EQ(cards->GetNumChildren(), 2);
    EXPECT_EQ(cards->GetChild(0)->GetAttribute<int>("i", -1), 1);
    EXPECT_EQ(cards->GetChild(1)->GetAttribute<int>("i", -1), 0);
    EXPECT_EQ(cards->GetChild(1)->GetTagName(), "btn");

    // Never filled, naming no group, with children of its own: left alone.
    Rml::Element* kept = get("kept");
    EXPECT_NE(document->GetElementById("doc_child"), nullptr);
    EXPECT_FALSE(kept->IsClassSet("empty"));
    EXPECT_FALSE(kept->HasAttribute("filled"));

    Rml::Element* bare = get("bare");
    // An element whose group is absent and that has no children gets the empty class and an empty
    // filled value.
    EXPECT_TRUE(bare->IsClassSet("empty"));
    EXPECT_EQ(bare->GetAttribute<std::string>("filled", "?"), "");

    // A group that goes away empties the element that showed it.
    groups.erase("top");
    sdlfe::fill_button_groups(*document, groups);
    Rml::Element* top = get("top");
    // The first fill had already replaced top's own "old" text; once its group is gone, nothing is
    // left.
    EXPECT_FALSE(top->HasChildNodes());
    EXPECT_TRUE(top->IsClassSet("empty"));
    EXPECT_EQ(top->GetAttribute<std::string>("filled", "?"), "");
}

TEST_F(ButtonGroups, EncodedTextsReachTheDocumentAsWritten)
{
    const std::string label = R"(<script> "quoted" & more)";
    // Fields: index 3, the label, second text "a<b", kind big, on, sub_keep 2 and no state.
    groups["cards"] = {UiButton{3, label, "a<b", "big", true, 2, ""}};
    sdlfe::fill_button_groups(*document, groups);
    Rml::Element* button = get("cards")->GetChild(0);
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->GetNumChildren(), 2);
    // After encoding and parsing, the attribute reads back as the raw label, so the escaping is
    // undone exactly once.
    EXPECT_EQ(button->GetChild(0)->GetAttribute<std::string>("text", ""), label);
    EXPECT_EQ(button->GetChild(1)->GetAttribute<std::string>("text", ""), "a<b");
    EXPECT_TRUE(button->IsClassSet("two"));
}

TEST_F(ButtonGroups, UnchangedGroupsKeepWhatTheProgramSetOnThem)
{
    sdlfe::fill_button_groups(*document, groups);
    Rml::Element* card_button = get("cards")->GetChild(0);
    Rml::Element* top_button = get("top")->GetChild(0);
    // A class the program sets shows whether an element survives a later fill.
    card_button->SetClass("hot", true);
    top_button->SetClass("hot", true);

    // The same markup again: nothing is rewritten.
    sdlfe::fill_button_groups(*document, groups);
    // The same pointer means the child was not rebuilt.
    EXPECT_EQ(get("cards")->GetChild(0), card_button);
    EXPECT_TRUE(card_button->IsClassSet("hot"));

    // One group changes: only its element is rewritten.
    groups["top"][0].label = "NEW";
    sdlfe::fill_button_groups(*document, groups);
    EXPECT_TRUE(get("cards")->GetChild(0)->IsClassSet("hot"));
    ASSERT_NE(get("top")->GetChild(0), nullptr);
    // top's child is newly built, so it no longer has the class set on the old one.
    EXPECT_FALSE(get("top")->GetChild(0)->IsClassSet("hot"));
    EXPECT_EQ(get("top")->GetChild(0)->GetChild(0)->GetAttribute<std::string>("text", ""), "NEW");

    // An element that lost its children is written again even when its
    // markup did not change.
    get("cards")->SetInnerRML("");
    sdlfe::fill_button_groups(*document, groups);
    EXPECT_EQ(get("cards")->GetNumChildren(), 2);
}

TEST_F(ButtonGroups, GroupInsideAnotherGroupIsReplacedSafely)
{
    // Replaces the fixture's document with one that nests a top group inside a cards group.
    ASSERT_NE(load("", R"(<div id="outer" buttons="cards"><div id="inner" buttons="top"></div></div>)"), nullptr);
    sdlfe::fill_button_groups(*document, groups);
    // Filling outer replaces its children, so inner no longer exists; the fill must finish without
    // it, and outer still records the cards markup.
    EXPECT_EQ(document->GetElementById("inner"), nullptr);
    EXPECT_EQ(get("outer")->GetAttribute<std::string>("filled", ""), sdlfe::group_markup(groups["cards"]));
}

} // namespace
