/*
 * Checks widen_spaces, widened_width and prepare_texts, which replace each ASCII space with a
 * no-break space plus a space where the face at the given size has a narrow space. font_face turns
 * a family list and pixel size into the face handle these take. The fit_pass case shows texts
 * widened at an element's final size, and the prepared-texts case shows each UI text judged by its
 * own size times the ratio.
 */
#include "ui/text/space_widening.h"

#include "ui/text/fit_pass.h"
#include "ui/text/prepared_texts.h"

#include "tests/ui/doc_engine_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What each widened space becomes: a no-break space followed by the ordinary space.
const std::string nbsp_space = "\xC2\xA0 ";

class SpaceWidening : public uitest::DocEngine {
protected:
    void SetUp() override
    {
        DocEngine::SetUp();
        // Two faces: "narrow", whose spaces are widened at small sizes, and a regular sans face as
        // "sans", whose spaces are not.
        load_family(uitest::narrow_space_sans(), "narrow");
        load_family(uitest::dejavu_sans(), "sans");
    }
};

TEST_F(SpaceWidening, OnlyNarrowSpacesAtSmallSizesAreWidened)
{
    struct Case {
        std::string family;
        int size;
        std::string text;
        std::string widened;
    };
    // The narrow face widens up to size 23 and not from 24. Each space is widened on its own,
    // leading, trailing and doubled ones included, while tabs and existing no-break spaces stay. A
    // family list uses its first face that exists, and a missing family changes nothing.
    const Case cases[] = {
        {"narrow", 16, "a b", "a" + nbsp_space + "b"},
        {"narrow", 1, "a b", "a" + nbsp_space + "b"},
        {"narrow", 23, " a  b ", nbsp_space + "a" + nbsp_space + nbsp_space + "b" + nbsp_space},
        {"narrow", 24, "a b", "a b"},
        {"narrow", 16, "ab\tc\xC2\xA0" "d", "ab\tc\xC2\xA0" "d"},
        {"narrow", 16, "", ""},
        // A fifth of the size or wider keeps single spaces.
        {"sans", 16, "a b", "a b"},
        {"sans", 4, "a b", "a b"},
        {"missing", 16, "a b", "a b"},
        {"narrow, sans", 16, "a b", "a" + nbsp_space + "b"},
        {"missing, sans", 16, "a b", "a b"},
    };
    for (const Case& c : cases) {
        const Rml::FontFaceHandle face = sdlfe::font_face(c.family, c.size);
        EXPECT_EQ(sdlfe::widen_spaces(face, c.text), c.widened) << c.family << " " << c.size << " '" << c.text << "'";
    }
    // Size 0 gives no face, handle 0, and widened_width measures 0 with that handle.
    EXPECT_EQ(sdlfe::font_face("narrow", 0), 0u);
    EXPECT_EQ(sdlfe::widened_width(0, "a b"), 0);

    const Rml::FontFaceHandle narrow = sdlfe::font_face("narrow", 16);
    const int plain = Rml::GetFontEngineInterface()->GetStringWidth(narrow, "a b", Rml::TextShapingContext{});
    // widened_width measures the text as widened, so it exceeds the plain width.
    EXPECT_GT(sdlfe::widened_width(narrow, "a b"), plain);
}

TEST_F(SpaceWidening, FittedTextsAreWidenedAtTheirFinalSize)
{
    ASSERT_NE(load("fit { display: block; width: 400px; font-family: narrow; } #small { font-size: 16px; } "
                   "#large { font-size: 30px; }",
                   R"(<fit id="small" text="a b"/><fit id="large" text="a b"/>)"),
              nullptr);
    // Both have room to spare; only the 16 pixel element is small enough to be widened.
    EXPECT_TRUE(sdlfe::fit_pass(*document, 1.0f));
    EXPECT_EQ(Rml::StringUtilities::DecodeRml(get("small")->GetInnerRML()), "a" + nbsp_space + "b");
    EXPECT_EQ(Rml::StringUtilities::DecodeRml(get("large")->GetInnerRML()), "a b");
}

TEST_F(SpaceWidening, PreparedTextsUseTheirOwnSizesAndTheRatio)
{
    // With the narrow face also registered as "title", each prepared text below its size limit
    // comes out widened.
    load_family(uitest::narrow_space_sans(), "title");
    const std::string wide = "a" + nbsp_space + "b";

    sdlfe::UiModel model;
    model.screen = "main";
    // Every text field starts as "a b", so each one shows whether it was prepared.
    for (std::string* text : {&model.head, &model.words, &model.path, &model.status, &model.package, &model.stage,
                              &model.message, &model.picker, &model.percent, &model.variant}) {
        *text = "a b";
    }
    model.lines = {{"a b", "a b", 0}};
    model.items = {{"a b", "a b", "a b", "a b"}};
    model.notes = {"a b"};
    model.panels = {{"a b", "a b", "a b", "a b", true, {{"a b", "", 0}}}};
    model.page_notes = {{"a b", "", 0}};

    // Each run prepares a copy, so model stays unprepared for the cases after it.
    sdlfe::UiModel at_one = model;
    sdlfe::prepare_texts(at_one, 1.0f);
    for (const std::string* text : {&at_one.words, &at_one.path, &at_one.status, &at_one.package, &at_one.stage,
                                    &at_one.message, &at_one.picker, &at_one.lines[0].text, &at_one.items[0].name,
                                    &at_one.items[0].version, &at_one.notes[0]}) {
        EXPECT_EQ(*text, wide);
    }
    // Texts the UI does not prepare stay as handed in.
    for (const std::string* text : {&at_one.head, &at_one.percent, &at_one.variant, &at_one.lines[0].kind,
                                    &at_one.items[0].state, &at_one.items[0].kind, &at_one.panels[0].title,
                                    &at_one.panels[0].lines[0].text, &at_one.page_notes[0].text}) {
        EXPECT_EQ(*text, "a b");
    }

    // At ratio 1.5 the sizes 16 and 15 reach 24 and 23; at 2 everything from
    // 12 up is past 23, while message (10) reaches 20.
    struct Case {
        const char* name;
        std::string screen;
        std::string variant;
        float ratio;
        bool words;
        bool status;
        bool message;
    };
    // At 1.9, status at 12 on main reaches 22.8 and is widened, while at 13 on other screens it
    // reaches 24.7 and is not. nomusic widens words at 1.5 where main does not, so words is
    // smaller there.
    const Case cases[] = {
        {"main at 1.5", "main", "", 1.5f, false, true, true},
        {"nomusic at 1.5", "main", "nomusic", 1.5f, true, true, true},
        {"find at 2", "find", "", 2.0f, false, false, true},
        {"status 12 on main", "main", "", 1.9f, false, true, true},
        {"status 13 elsewhere", "game", "", 1.9f, false, false, true},
    };
    for (const Case& c : cases) {
        sdlfe::UiModel prepared = model;
        prepared.screen = c.screen;
        prepared.variant = c.variant;
        sdlfe::prepare_texts(prepared, c.ratio);
        EXPECT_EQ(prepared.words == wide, c.words) << c.name;
        EXPECT_EQ(prepared.status == wide, c.status) << c.name;
        EXPECT_EQ(prepared.message == wide, c.message) << c.name;
    }

    // Notes follow notes_size, except on the update screen.
    sdlfe::UiModel notes = model;
    // A notes_size of 30 keeps notes unwidened at ratio 1; on the update screen notes_size is not
    // what decides, and they are widened.
    notes.notes_size = 30;
    sdlfe::prepare_texts(notes, 1.0f);
    EXPECT_EQ(notes.notes[0], "a b");
    notes = model;
    notes.notes_size = 30;
    notes.screen = "update";
    sdlfe::prepare_texts(notes, 1.0f);
    EXPECT_EQ(notes.notes[0], wide);
}

} // namespace
