/*
 * Runs fit_pass over documents holding one fit element and checks what it writes back. It checks
 * the inline font size the pass steps down to, no lower than least, and the shown text, cut with
 * "..." when even that size is too wide. It also checks the done, base and dp attributes the pass
 * keeps, and that the pass returns false when it has nothing to fit or reset. Each case builds its
 * document from a FitCase through load_fit. Tests call context->Update() after a pass so the new
 * size and text are laid out before the next check or pass.
 */
#include "ui/text/fit_pass.h"

#include "ui/text/space_widening.h"

#include "tests/ui/doc_engine_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pixel width of text in the given family at a pixel size, from the RmlUi font engine without
// shaping; the cases take their rooms from it so they hold for the face's real metrics.
int width_of(const std::string& family, int size, const std::string& text)
{
    return Rml::GetFontEngineInterface()->GetStringWidth(sdlfe::font_face(family, size), text,
                                                         Rml::TextShapingContext{});
}

// A fit element as the document gives it: its width, text, least and keep.
struct FitCase {
    std::string family = "title";
    // Becomes the element's CSS width in pixels; 0 leaves no room, and the pass then treats the
    // element as not laid out.
    int width = 0;
    std::string text;
    std::string least;  // empty: no attribute
    std::string keep;   // empty: no attribute
};

class FitPass : public uitest::DocEngine {
protected:
    void SetUp() override
    {
        DocEngine::SetUp();
        // The style sheet picks faces by these family names, so a FitCase family must be "title"
        // or "mono".
        load_family(uitest::dejavu_sans(), "title");
        load_family(uitest::dejavu_sans_mono(), "mono");
    }

    // A document holding one fit element "f" (inside a "box") per fit_case.
    Rml::Element* load_fit(const FitCase& fit_case, const std::string& box_style = "")
    {
        // The text is RML-encoded so quotes, angle brackets and ampersands stay inside the
        // attribute; TextsReachTheDocumentEncoded depends on it.
        std::string markup = R"(<div id="box"><fit id="f" text=")" + Rml::StringUtilities::EncodeRml(fit_case.text) + "\"";
        // An empty least or keep leaves the attribute out, which is not the same as an explicit
        // "0"; the keep table has both.
        if (!fit_case.least.empty()) {
            markup += " least=\"" + fit_case.least + "\"";
        }
        if (!fit_case.keep.empty()) {
            markup += " keep=\"" + fit_case.keep + "\"";
        }
        markup += "/></div>";
        // The base size is given in dp, so it follows the context's density ratio: 16 pixels at
        // ratio 1, 32 at ratio 2. box_style styles the enclosing box, for instance to hide it.
        const std::string style = "fit { display: block; white-space: nowrap; font-size: 16dp; } #f { font-family: " +
                                  fit_case.family + "; width: " + std::to_string(fit_case.width) + "px; } #box { " +
                                  box_style + " }";
        if (load(style, markup) == nullptr) {
            return nullptr;
        }
        return get("f");
    }

    static std::string shown(Rml::Element* fit) { return Rml::StringUtilities::DecodeRml(fit->GetInnerRML()); }

    // The inline font size, 0 when the style sheet's applies.
    static float inline_size(Rml::Element* fit)
    {
        // A local font size exists only once the pass set one inline; returning 0 without it lets
        // a case tell the style sheet size from any fitted size.
        const Rml::Property* property = fit->GetLocalProperty(Rml::PropertyId::FontSize);
        return property == nullptr ? 0.0f : fit->GetComputedValues().font_size();
    }
};

TEST_F(FitPass, ShrinksDownToLeastThenCutsKeepingTheStart)
{
    const std::string text = "Korvath 3 and Quillmoor";
    ASSERT_GT(width_of("title", 12, text), width_of("title", 11, text));
    ASSERT_GT(width_of("title", 14, text), width_of("title", 13, text));
    struct Case {
        const char* name;
        int width;
        std::string least;
        float size;  // 0: no inline size
        bool cut;
    };
    // With least 11 the pass steps the size down until the text fits: room measured at 13 ends at
    // 13, at 11 ends at 11, and one pixel less ends at 11 and cuts. A least above 16 or no least
    // leaves the size unset and only cuts.
    const Case cases[] = {
        {"fits at its own size", width_of("title", 16, text), "11", 0, false},
        {"fits at 13", width_of("title", 13, text), "11", 13, false},
        {"fits only at 11", width_of("title", 11, text), "11", 11, false},
        {"not even at the floor", width_of("title", 11, text) - 1, "11", 11, true},
        {"a least above its own size", width_of("title", 15, text), "20", 0, true},
        {"no least never shrinks", width_of("title", 11, text), "", 0, true},
    };
    for (const Case& c : cases) {
        Rml::Element* fit = load_fit({"title", c.width, text, c.least, "3"});
        ASSERT_NE(fit, nullptr) << c.name;
        EXPECT_TRUE(sdlfe::fit_pass(*document, 1.0f)) << c.name;
        context->Update();
        EXPECT_EQ(inline_size(fit), c.size) << c.name;
        // The text is laid out at the inline size when set, else at the style sheet's 16, so the
        // width check measures at that size.
        const int size = c.size > 0 ? static_cast<int>(c.size) : 16;
        const std::string out = shown(fit);
        EXPECT_LE(width_of("title", size, out), c.width) << c.name << ": " << out;
        if (c.cut) {
            EXPECT_TRUE(out.starts_with("Kor")) << c.name << ": " << out;
            EXPECT_NE(out.find("..."), std::string::npos) << c.name << ": " << out;
        } else {
            EXPECT_EQ(out, text) << c.name;
        }
        // done joins the room and the uncut text with a bar, base holds the style sheet size and
        // dp the ratio passed in.
        EXPECT_EQ(fit->GetAttribute<std::string>("done", ""), std::to_string(c.width) + "|" + text) << c.name;
        EXPECT_EQ(fit->GetAttribute<float>("base", 0), 16.0f) << c.name;
        EXPECT_EQ(fit->GetAttribute<float>("dp", 0), 1.0f) << c.name;
    }
}

TEST_F(FitPass, CutKeepsTheGivenLeadingBytes)
{
    // Every character of the mono face is one advance wide, so the cut is
    // exact: room for twelve characters at the floor of 10 pixels.
    const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const int room = width_of("mono", 10, "ABCDEFGHIJKL");
    ASSERT_EQ(room, 12 * width_of("mono", 10, "A"));
    struct Case {
        std::string keep;
        std::string shown;
    };
    // Room is twelve characters, nine beside the dots. Kept bytes come first, then two fifths of
    // what remains, rounded down, before the dots and the rest after: keep 0 gives 3 and 6, keep 3
    // gives 3+2 and 4, keep 8 gives 8+0 and 1. Keep 26 covers the whole text, so nothing is cut,
    // and an empty, zero or negative keep all act as none.
    const Case cases[] = {
        {"", "ABC...UVWXYZ"},
        {"0", "ABC...UVWXYZ"},
        {"3", "ABCDE...WXYZ"},
        {"8", "ABCDEFGH...Z"},
        {"-4", "ABC...UVWXYZ"},
        {"26", text},
    };
    for (const Case& c : cases) {
        Rml::Element* fit = load_fit({"mono", room, text, "10", c.keep});
        ASSERT_NE(fit, nullptr) << c.keep;
        sdlfe::fit_pass(*document, 1.0f);
        context->Update();
        EXPECT_EQ(shown(fit), c.shown) << "keep " << c.keep;
        // Even keep 26, which leaves the text whole, ends at the floor of 10.
        EXPECT_EQ(inline_size(fit), 10.0f) << "keep " << c.keep;
    }
}

TEST_F(FitPass, TextsReachTheDocumentEncoded)
{
    const std::string text = R"(<b> "x" & y)";
    Rml::Element* fit = load_fit({"title", 400, text, "11", ""});
    ASSERT_NE(fit, nullptr);
    sdlfe::fit_pass(*document, 1.0f);
    // One child shows the text went in as a single text node, not parsed into a b element.
    EXPECT_EQ(fit->GetNumChildren(), 1);
    EXPECT_EQ(shown(fit), text);
}

TEST_F(FitPass, SkipsWhatIsNotLaidOutOrAlreadyFitted)
{
    // Not laid out yet: skipped until it has a width.
    Rml::Element* fit = load_fit({"title", 0, "text", "11", ""});
    ASSERT_NE(fit, nullptr);
    // With no room the pass returns false and leaves done unset, so a later pass tries the element
    // again.
    EXPECT_FALSE(sdlfe::fit_pass(*document, 1.0f));
    EXPECT_FALSE(fit->HasAttribute("done"));

    // An empty text is fitted even there.
    fit = load_fit({"title", 0, "", "11", ""});
    ASSERT_NE(fit, nullptr);
    EXPECT_TRUE(sdlfe::fit_pass(*document, 1.0f));
    EXPECT_EQ(fit->GetAttribute<std::string>("done", ""), "0|");

    // Hidden through an ancestor.
    fit = load_fit({"title", 100, "text", "11", ""}, "visibility: hidden;");
    ASSERT_NE(fit, nullptr);
    EXPECT_FALSE(sdlfe::fit_pass(*document, 1.0f));
    EXPECT_FALSE(fit->HasAttribute("done"));

    // Fitted once, then only again when its text changes.
    fit = load_fit({"title", 100, "text", "11", ""});
    ASSERT_NE(fit, nullptr);
    EXPECT_TRUE(sdlfe::fit_pass(*document, 1.0f));
    context->Update();
    EXPECT_FALSE(sdlfe::fit_pass(*document, 1.0f));
    // Changing the text makes done stale, so the next pass fits again and shows the new text.
    fit->SetAttribute("text", std::string("other"));
    context->Update();
    EXPECT_TRUE(sdlfe::fit_pass(*document, 1.0f));
    EXPECT_EQ(shown(fit), "other");
}

TEST_F(FitPass, RatioChangeResetsThenRefitsFromTheStyleSheetSize)
{
    const std::string text = "Korvath 3 and Quillmoor";
    // Room at 12 with least 11 makes the first pass stop at 12.
    const int room = width_of("title", 12, text);
    context->SetDensityIndependentPixelRatio(1.0f);
    Rml::Element* fit = load_fit({"title", room, text, "11", ""});
    ASSERT_NE(fit, nullptr);
    EXPECT_TRUE(sdlfe::fit_pass(*document, 1.0f));
    context->Update();
    EXPECT_EQ(inline_size(fit), 12.0f);

    context->SetDensityIndependentPixelRatio(2.0f);
    context->Update();
    // A pass with a new ratio only resets: it drops the inline size, base and done, stores the
    // ratio in dp and returns true.
    EXPECT_TRUE(sdlfe::fit_pass(*document, 2.0f));
    EXPECT_EQ(fit->GetLocalProperty(Rml::PropertyId::FontSize), nullptr);
    EXPECT_FALSE(fit->HasAttribute("base"));
    EXPECT_FALSE(fit->HasAttribute("done"));
    EXPECT_EQ(fit->GetAttribute<float>("dp", 0), 2.0f);

    // Next pass, laid out again: its own size is now 32, its floor 22.
    context->Update();
    // The floor of 22 is still wider than a room measured at 12 on ratio 1, so the text is also
    // cut.
    EXPECT_TRUE(sdlfe::fit_pass(*document, 2.0f));
    context->Update();
    EXPECT_EQ(fit->GetAttribute<float>("base", 0), 32.0f);
    EXPECT_EQ(inline_size(fit), 22.0f);
    EXPECT_NE(shown(fit).find("..."), std::string::npos);
    EXPECT_FALSE(sdlfe::fit_pass(*document, 2.0f));
}

TEST_F(FitPass, NestedFitIsReplacedSafely)
{
    ASSERT_NE(load("fit { display: block; width: 200px; }",
                   R"(<fit id="outer" text="outer"><fit id="inner" text="inner"/></fit>)"),
              nullptr);
    // inner is a child of outer, so writing outer's shown text removes inner from the document.
    EXPECT_TRUE(sdlfe::fit_pass(*document, 1.0f));
    EXPECT_EQ(document->GetElementById("inner"), nullptr);
    EXPECT_EQ(Rml::StringUtilities::DecodeRml(get("outer")->GetInnerRML()), "outer");
}

} // namespace
