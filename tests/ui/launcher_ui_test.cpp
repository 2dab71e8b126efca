/*
 * Drives a LauncherUi from outside, the way the launcher does. Each fixture copies a test document
 * into a scratch folder, starts the UI on it with two system fonts and attaches SDL's software
 * renderer. It then feeds models, pointer moves and scroll requests, and reads the result back
 * through the Rml context named "launcher". The helpers below find the shown document through that
 * global context, so they work only after init and attach_renderer have succeeded and before
 * shutdown. show() repeats set_model and update when the first update returns true, because that
 * return asks for the model again.
 */
#include "ui/launcher_ui.h"

#include "ui/doc/kept_drawing.h"
#include "ui/doc/layout_engine.h"
#include "ui/doc/rml.h"
#include "ui/text/text.h"

#include "tests/support/build_paths.h"
#include "tests/support/ui_test_support.h"

#include <SDL3/SDL_render.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using uitest::Rgba;

// Absolute system paths: the width, line-height and pixel checks below expect these faces, with
// the bold one as the title family.
const char* const title_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const body_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A folder holding the test document as ui/launcher.rml.
class DocumentFolder {
public:
    // The test document is copied under the name ui/launcher.rml inside the folder handed to init,
    // and its sheet is copied beside it.
    DocumentFolder()
    {
        const fs::path data = fs::path(kv3test::source_dir()) / "tests" / "ui" / "data";
        fs::create_directories(scratch.path() / "ui");
        fs::copy_file(data / "launcher_test.rml", scratch.path() / "ui" / "launcher.rml");
        fs::copy_file(data / "launcher_test.rcss", scratch.path() / "ui" / "launcher_test.rcss");
    }
    std::string path() const { return scratch.path().string(); }

private:
    uitest::Scratch scratch;
};

// Looked up by name on every call, so after shutdown it returns null, which the last test checks.
Rml::Context* context()
{
    return Rml::GetContext("launcher");
}

Rml::Element* element(const char* id)
{
    Rml::Context* shown = context();
    // Yields nullptr when there is no context or no document, e.g. after shutdown or when the
    // document failed to load.
    return shown && shown->GetNumDocuments() > 0 ? shown->GetDocument(0)->GetElementById(id) : nullptr;
}

// Dereferences the context and its first document without a check, so a document must be loaded.
// Tests compare the count before and after frames to tell whether anything was laid out; it is 0
// when no layout engine is found.
int layouts()
{
    const Rml::LayoutEngine* layout = Rml::LayoutEngine::Of(*context()->GetDocument(0));
    return layout ? layout->layout_count() : 0;
}

// True while set_model has copied values into the bound model that no update has pushed to the
// document yet. The model named "launcher" must exist.
bool model_dirty()
{
    return context()->FindDataModel("launcher")->AnyDirty();
}

// "<missing>" tells an absent element apart from an empty one: the early-model test expects "" for
// a heading that exists but was never filled.
std::string inner(const char* id)
{
    Rml::Element* found = element(id);
    return found ? found->GetInnerRML() : "<missing>";
}

// For items = 2 the rows are {"Game 0", "1.0"} and {"Game 1", "1.1"}, with the last two fields
// left empty.
sdlfe::UiModel main_screen(int items)
{
    sdlfe::UiModel model;
    model.screen = "main";
    model.heading = "GAMES";
    for (int i = 0; i < items; ++i)
        model.items.push_back({"Game " + std::to_string(i), "1." + std::to_string(i), "", ""});
    return model;
}

// A UI attached to SDL's software renderer on a surface.
class LauncherUiTest : public testing::Test {
protected:
    // 854x480 is the size at which the pixel ratio is 1; the ratio test scales against these
    // numbers.
    explicit LauncherUiTest(int width = 854, int height = 480) : canvas(width, height) {}

    // Order matters: attach_renderer fails before init, and ready() is true only after both have
    // succeeded.
    void SetUp() override
    {
        ASSERT_TRUE(ui.init(folder.path(), title_font, body_font));
        ASSERT_TRUE(ui.attach_renderer(canvas.renderer()));
        ASSERT_TRUE(ui.ready());
    }

    // When update returns true it needs the model again, for example after a ratio change, so the
    // same model is set and one more update brings the document to the state for this frame.
    void show(const sdlfe::UiModel& model, int selected = -1)
    {
        ui.set_model(model, selected);
        if (ui.update()) {
            ui.set_model(model, selected);
            ui.update();
        }
    }

    DocumentFolder folder;
    uitest::Canvas canvas;
    sdlfe::LauncherUi ui;
};

// Checking wins over any count, a count of zero or below gives the plain label, and busy only
// disables the button, keeping its text and style.
TEST(UpdateButtonLabel, FollowsCheckingCountAndBusy)
{
    struct Case {
        bool checking;
        int count;
        bool busy;
        const char* text;
        const char* style;
        bool enabled;
    };
    const Case cases[] = {
        {true, 0, false, "CHECKING...", "flat updates", false},
        {true, 12, false, "CHECKING...", "flat updates", false},
        {false, 0, false, "CHECK FOR UPDATES", "flat updates", true},
        {false, -3, false, "CHECK FOR UPDATES", "flat updates", true},
        {false, 0, true, "CHECK FOR UPDATES", "flat updates", false},
        {false, 12, false, "UPDATE ALL (12)", "amber updates pulse", true},
        {false, 1, true, "UPDATE ALL (1)", "amber updates pulse", false},
    };
    for (const Case& c : cases) {
        const sdlfe::UpdateButton button = sdlfe::update_button_label(c.checking, c.count, c.busy);
        const std::string where =
            std::to_string(c.checking) + "/" + std::to_string(c.count) + "/" + std::to_string(c.busy);
        EXPECT_EQ(button.text, c.text) << where;
        EXPECT_STREQ(button.style, c.style) << where;
        EXPECT_EQ(button.enabled, c.enabled) << where;
    }
}

// Before init, every call returns zero, -1 or false and does nothing. An empty folder still lets
// the engine start, but with no document attach_renderer fails. The readable title font still
// measures, while the unreadable body font gives 0. Stderr is captured only to keep the engine's
// complaints out of the output.
TEST(LauncherUiLife, FailuresLeaveEveryCallHarmless)
{
    uitest::Canvas canvas(854, 480);
    sdlfe::LauncherUi ui;
    EXPECT_FALSE(ui.attach_renderer(canvas.renderer())) << "before init";
    EXPECT_EQ(ui.text_width("PLAY", 20, false), 0) << "before init";
    EXPECT_EQ(ui.line_height(20, true), 0) << "before init";
    EXPECT_FALSE(ui.update());
    EXPECT_EQ(ui.button_at_pointer(), -1);
    ui.mouse_move(10, 10);
    ui.mouse_wheel(1);
    EXPECT_FALSE(ui.scroll_notes(3));
    EXPECT_FALSE(ui.ready());

    // An empty folder: the engine starts, the document does not load.
    uitest::Scratch empty;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(ui.init(empty.path().string(), title_font, "/nonexistent/body.ttf"));
    EXPECT_FALSE(ui.attach_renderer(canvas.renderer()));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ui.ready());
    EXPECT_GT(ui.text_width("PLAY", 20, false), 0);
    EXPECT_EQ(ui.text_width("PLAY", 20, true), 0) << "a body font that cannot be read leaves no face";
    EXPECT_EQ(ui.line_height(20, true), 0);
}

// A model set before a renderer is attached is dropped: after attach and update the heading is
// still empty and button 0 is not hot.
TEST(LauncherUiLife, ModelBeforeTheRendererIsIgnored)
{
    DocumentFolder folder;
    uitest::Canvas canvas(854, 480);
    sdlfe::LauncherUi ui;
    ASSERT_TRUE(ui.init(folder.path(), title_font, body_font));
    sdlfe::UiModel early = main_screen(0);
    early.heading = "EARLY";
    ui.set_model(early, 0);
    ASSERT_TRUE(ui.attach_renderer(canvas.renderer()));
    ui.update();
    EXPECT_EQ(inner("heading"), "");
    EXPECT_FALSE(element("play")->IsClassSet("hot"));
}

// Bold is wider than regular at the same size, and a larger size is wider. Text::fit cuts a path
// down to the title's own width and marks the cut with "...".
TEST_F(LauncherUiTest, MeasuresInTheDocumentFonts)
{
    const int title = ui.text_width("KORVATH", 20, false);
    const int body = ui.text_width("KORVATH", 20, true);
    EXPECT_GT(title, body) << "the title family is the bold face";
    EXPECT_GT(ui.text_width("KORVATH", 40, false), title);
    EXPECT_EQ(ui.text_width("", 20, false), 0);
    const int spacing = ui.line_height(20, true);
    EXPECT_GE(spacing, 20);
    EXPECT_LE(spacing, 26);

    // The text helpers measure through the UI.
    const Text text{&ui, false};
    EXPECT_EQ(text.width("KORVATH", 20), title);
    const std::string cut = text.fit("/home/player/games/korvath", 20, title, 3);
    EXPECT_NE(cut.find("..."), std::string::npos) << cut;
    EXPECT_LE(ui.text_width(cut, 20, false), title);
}

// Holding the pulse at 0 ms stops the pulsing update button from changing colour every frame, so
// an unchanged model can really produce an unchanged frame. The extra update after show lets the
// document settle before the layout count is taken.
TEST_F(LauncherUiTest, ModelReachesTheDocumentOnlyWhenItChanges)
{
    // A still pulse: a pulsing button changes colour every frame otherwise.
    ui.hold_pulse_at("0");
    sdlfe::UiModel model = main_screen(3);
    show(model);
    EXPECT_EQ(inner("heading"), "GAMES");
    ui.update();

    ui.set_model(model, -1);
    EXPECT_FALSE(model_dirty()) << "an equal model copies nothing";
    const int before = layouts();
    EXPECT_FALSE(ui.update());
    EXPECT_EQ(layouts(), before) << "an unchanged frame lays nothing out";

    model.empty = "No games";
    ui.set_model(model, -1);
    EXPECT_TRUE(model_dirty());
    ui.update();

    model.heading = "ALL GAMES";
    // Markup characters in model text reach the document encoded; decoding the inner RML gives the
    // original string back.
    model.status = "a < b & \"c\"";
    show(model);
    EXPECT_EQ(inner("heading"), "ALL GAMES");
    EXPECT_EQ(Rml::StringUtilities::DecodeRml(inner("status")), "a < b & \"c\"");
}

// Each new label must be fitted again, and the three still frames after it must leave the fitted
// text untouched.
TEST_F(LauncherUiTest, ALabelIsFittedAgainWhenItChangesAfterStillFrames)
{
    ui.hold_pulse_at("0");
    sdlfe::UiModel model = main_screen(1);
    const char* const labels[] = {"SETTINGS", "A LABEL FAR TOO LONG FOR ITS BUTTON", "OK"};
    std::string shown_before;
    for (const char* label : labels) {
        model.button_groups["top"] = {sdlfe::UiButton{3, label, "", "flat", true, 0, ""}};
        show(model);
        Rml::Element* fitted = context()->GetDocument(0)->QuerySelector("#bar fit");
        ASSERT_NE(fitted, nullptr) << label;
        const std::string shown = Rml::StringUtilities::DecodeRml(fitted->GetInnerRML());
        EXPECT_NE(shown, shown_before) << label;
        EXPECT_FALSE(shown.empty()) << label;
        // Still frames leave the fitted text as it is.
        for (int frame = 0; frame < 3; ++frame) {
            ui.set_model(model, -1);
            EXPECT_FALSE(ui.update());
            EXPECT_EQ(Rml::StringUtilities::DecodeRml(fitted->GetInnerRML()), shown) << label;
        }
        shown_before = shown;
    }
}

TEST_F(LauncherUiTest, RatioFollowsTheOutput)
{
    struct Case {
        int width;
        int height;
        float ratio;
    };
    // The expected ratio is the smaller of width/854 and height/480. For 1920x1080 that is
    // min(2.248, 2.25) = 1920/854, and for 2000x480 it is min(2.34, 1) = 1.
    const Case cases[] = {{1708, 960, 2.0f}, {1920, 1080, 1920.0f / 854.0f}, {854, 960, 1.0f}, {2000, 480, 1.0f}};
    const sdlfe::UiModel model = main_screen(3);
    show(model);
    for (const Case& c : cases) {
        SDL_Texture* output =
            SDL_CreateTexture(canvas.renderer(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, c.width, c.height);
        ASSERT_NE(output, nullptr) << SDL_GetError();
        ASSERT_TRUE(SDL_SetRenderTarget(canvas.renderer(), output));
        const float before = context()->GetDensityIndependentPixelRatio();
        const bool asks = ui.update();
        const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_FLOAT_EQ(context()->GetDensityIndependentPixelRatio(), c.ratio) << where;
        EXPECT_EQ(context()->GetDimensions(), Rml::Vector2i(c.width, c.height)) << where;
        // Only a change of ratio makes update ask for the model; the first case moves the ratio
        // from 1 to 2, while 854x960 after 2000x480 stays at 1.
        EXPECT_EQ(asks, before != c.ratio) << where << ": a new ratio asks for the model again";

        // After a ratio change even an equal model is copied, once.
        ui.set_model(model, -1);
        EXPECT_EQ(model_dirty(), before != c.ratio) << where;
        EXPECT_FALSE(ui.update()) << where;
        ui.set_model(model, -1);
        EXPECT_FALSE(model_dirty()) << where;
        ui.render();
        SDL_SetRenderTarget(canvas.renderer(), nullptr);
        SDL_DestroyTexture(output);
    }
}

// A zero-sized window behind the target must not reset the ratio: after the 1708x960 target gives
// ratio 2, going back to the 0x0 output keeps both the ratio 2 and the 1708x960 dimensions.
TEST(LauncherUiRatio, ZeroSizedOutputKeepsTheRatio)
{
    DocumentFolder folder;
    uitest::Canvas canvas(0, 0);
    sdlfe::LauncherUi ui;
    ASSERT_TRUE(ui.init(folder.path(), title_font, body_font));
    ASSERT_TRUE(ui.attach_renderer(canvas.renderer()));
    SDL_Texture* output =
        SDL_CreateTexture(canvas.renderer(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, 1708, 960);
    ASSERT_TRUE(SDL_SetRenderTarget(canvas.renderer(), output));
    EXPECT_TRUE(ui.update());
    EXPECT_FLOAT_EQ(context()->GetDensityIndependentPixelRatio(), 2.0f);
    SDL_SetRenderTarget(canvas.renderer(), nullptr);
    ui.update();
    EXPECT_FLOAT_EQ(context()->GetDensityIndependentPixelRatio(), 2.0f);
    EXPECT_EQ(context()->GetDimensions(), Rml::Vector2i(1708, 960));
    SDL_DestroyTexture(output);
}

// The selected index names a button; its panel turns hot with it. Buttons of class off, and panels
// whose only button is off, never do. The last case selects 0 again, so hot classes cleared by the
// cases in between must come back.
TEST_F(LauncherUiTest, SelectedButtonAndItsPanelAreHot)
{
    struct Case {
        int selected;
        std::vector<const char*> hot;
    };
    const Case cases[] = {
        {0, {"play", "card"}},
        {1, {}},  // of class "off"
        {2, {}},  // the only button of its panel is off
        {9, {"far_button", "far"}},
        {-1, {}},
        {7, {}},
        {0, {"play", "card"}},
    };
    const char* const ids[] = {"play", "locked", "card", "only_off", "locked_card", "far_button", "far", "update"};
    const sdlfe::UiModel model = main_screen(2);
    for (const Case& c : cases) {
        show(model, c.selected);
        for (const char* id : ids) {
            const bool want = std::find_if(c.hot.begin(), c.hot.end(), [&](const char* h) {
                                  return std::string(h) == id;
                              }) != c.hot.end();
            EXPECT_EQ(element(id)->IsClassSet("hot"), want) << "selected " << c.selected << ", " << id;
        }
    }
}

TEST_F(LauncherUiTest, PulseColourFollowsTheClock)
{
    struct Case {
        const char* ms;
        Rml::Colourb colour;
    };
    // The expected values fit a cosine ease between a base colour and a peak with a 2 s period. At
    // 500 ms, (1 - cos(0.5π))/2 = 0.5 gives 176 + 79×0.5 = 215.5, which rounds to 216. The value
    // -1000 lands on the peak like 1000, while "" and "nan" fall back to the base.
    const Case cases[] = {
        {"0", {176, 116, 20, 255}},
        {"1000", {255, 184, 77, 255}},
        {"", {176, 116, 20, 255}},
        {"2000", {176, 116, 20, 255}},
        {"500", {216, 150, 49, 255}},
        {"-1000", {255, 184, 77, 255}},
        {"nan", {176, 116, 20, 255}},
    };
    const sdlfe::UiModel model = main_screen(0);
    for (const Case& c : cases) {
        ui.hold_pulse_at(c.ms);
        show(model, -1);
        for (Rml::PropertyId id : {Rml::PropertyId::BackgroundColor, Rml::PropertyId::BorderTopColor,
                                   Rml::PropertyId::BorderLeftColor}) {
            const Rml::Property* set = element("update")->GetLocalProperty(id);
            ASSERT_NE(set, nullptr) << c.ms;
            EXPECT_EQ(set->colour, c.colour) << "at " << c.ms << " ms";
        }
        EXPECT_EQ(element("check")->GetLocalProperty(Rml::PropertyId::BackgroundColor), nullptr)
            << "a button of class off keeps its own colours";
    }

    // The colour set in one frame's update is drawn from the next one on.
    ui.hold_pulse_at("1000");
    show(model, -1);
    ui.update();
    ui.render();
    const Rgba drawn = canvas.at(650, 20);
    EXPECT_EQ(drawn.r, 255);
    EXPECT_EQ(drawn.g, 184);
    EXPECT_EQ(drawn.b, 77);

    // Selecting the button removes the local colour, so the hot look from the sheet shows instead
    // of the pulse.
    show(model, 5);
    EXPECT_TRUE(element("update")->IsClassSet("hot"));
    EXPECT_EQ(element("update")->GetLocalProperty(Rml::PropertyId::BackgroundColor), nullptr)
        << "a hot button shows its style sheet colours";
}

// Three equal frames leave a kept picture to draw from. Each pulse step after that must redraw
// only the button over that picture, without a new layout.
TEST_F(LauncherUiTest, APulsingButtonIsDrawnAgainAloneWithoutALayout)
{
    const sdlfe::UiModel model = main_screen(3);
    {
        ui.hold_pulse_at("0");
        for (int frame = 0; frame < 3; ++frame) {
            show(model);
            ui.render();
        }
    }
    const Rml::KeptDrawing& kept = Rml::KeptDrawing::Of(*context()->GetDocument(0));
    ASSERT_TRUE(kept.HasPicture()) << "an unchanged frame is drawn from the kept picture";
    const int before = layouts();
    for (const char* ms : {"300", "600", "900", "1200"}) {
        ui.hold_pulse_at(ms);
        show(model);
        ui.render();
        EXPECT_TRUE(kept.HasPicture()) << "at " << ms << " ms: the button is drawn again over the picture";
    }
    EXPECT_EQ(layouts(), before) << "a colour moves nothing";
    // Drawn in the colour of the frame before (900 ms).
    const Rgba drawn = canvas.at(650, 20);
    EXPECT_EQ(drawn.r, 253);
    EXPECT_EQ(drawn.g, 182);
    EXPECT_EQ(drawn.b, 76);
}

// The main list keeps its scroll while another screen shows its own short list at 0, and gets it
// back on return. The marks above and below are switched on by whether there is more to scroll in
// each direction.
TEST_F(LauncherUiTest, MainListScrollIsKeptAcrossScreens)
{
    sdlfe::UiModel main = main_screen(40);
    sdlfe::UiModel other = main_screen(2);
    other.screen = "find";
    Rml::Element* list = element("list");

    show(main);
    EXPECT_FALSE(element("more_up")->IsClassSet("on"));
    EXPECT_TRUE(element("more_down")->IsClassSet("on"));
    ui.set_list_scroll(300);
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 300.0f);
    EXPECT_TRUE(element("more_up")->IsClassSet("on"));
    show(other);
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 0.0f) << "the short list of the other screen";
    show(other);
    show(main);
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 300.0f);

    // A main list at the top is not restored over where another screen left it.
    ui.set_list_scroll(0);
    sdlfe::UiModel long_other = main_screen(40);
    long_other.screen = "copies";
    show(long_other);
    ui.set_list_scroll(100);
    show(main);
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 100.0f);

    // Requests past the end are clamped to scroll height minus client height, which turns the down
    // mark off and the up mark on.
    ui.set_list_scroll(100000);
    EXPECT_FLOAT_EQ(list->GetScrollTop(), list->GetScrollHeight() - list->GetClientHeight());
    EXPECT_TRUE(element("more_up")->IsClassSet("on"));
    EXPECT_FALSE(element("more_down")->IsClassSet("on"));
}

// Notes scroll by lines, 18 px each at ratio 1, so 2 lines give 36. Both ends are clamped, and
// page_more stays on until the bottom is reached.
TEST_F(LauncherUiTest, NotesScrollStopsAtBothEnds)
{
    sdlfe::UiModel model = main_screen(0);
    model.screen = "notes";
    for (int i = 0; i < 30; ++i)
        model.page_notes.push_back({"Note line " + std::to_string(i), "", 0});
    show(model);
    Rml::Element* notes = element("page_notes");
    const float bottom = notes->GetScrollHeight() - notes->GetClientHeight();
    ASSERT_GT(bottom, 0.0f);
    EXPECT_TRUE(element("page_more")->IsClassSet("on"));

    ui.scroll_notes(2);
    EXPECT_FLOAT_EQ(notes->GetScrollTop(), 36.0f) << "18 pixels a line at ratio 1";
    ui.scroll_notes(10000);
    EXPECT_FLOAT_EQ(notes->GetScrollTop(), bottom);
    EXPECT_FALSE(element("page_more")->IsClassSet("on"));
    ui.scroll_notes(-10000);
    EXPECT_FLOAT_EQ(notes->GetScrollTop(), 0.0f);
    EXPECT_TRUE(element("page_more")->IsClassSet("on"));
}

// Button 9 sits at the end of the 40-item list, so bringing its panel into view scrolls to the
// bottom. An unknown index leaves the scroll where it is.
TEST_F(LauncherUiTest, ScrollsAButtonsPanelIntoView)
{
    show(main_screen(40));
    Rml::Element* list = element("list");
    ASSERT_FLOAT_EQ(list->GetScrollTop(), 0.0f);
    ui.scroll_to_button(9);
    ui.update();
    EXPECT_FLOAT_EQ(list->GetScrollTop(), list->GetScrollHeight() - list->GetClientHeight());
    ui.scroll_to_button(0);
    ui.update();
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 0.0f);
    ui.scroll_to_button(42);  // no such button
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 0.0f);
}

// Points 5.7 px inside each element's border corner, so the coordinates are fractional. A label
// resolves to its enclosing button, and a non-button gives -1.
TEST_F(LauncherUiTest, PointerFindsTheButtonUnderIt)
{
    show(main_screen(2));
    const auto centre = [](const char* id) {
        Rml::Element* found = element(id);
        const Rml::Vector2f at = found->GetAbsoluteOffset(Rml::BoxArea::Border);
        return Rml::Vector2f(at.x + 5.0f, at.y + 5.0f);
    };
    struct Case {
        const char* id;
        int index;
    };
    const Case cases[] = {{"play_label", 0}, {"locked", 1}, {"update_label", 5}, {"heading", -1}};
    for (const Case& c : cases) {
        const Rml::Vector2f at = centre(c.id);
        ui.mouse_move(at.x + 0.7f, at.y + 0.7f);
        ui.update();
        EXPECT_EQ(ui.button_at_pointer(), c.index) << c.id;
    }
    // A press and release keep the hovered button, and mouse_leave clears it.
    ui.mouse_move(centre("play").x, centre("play").y);
    ui.mouse_button(true);
    ui.mouse_button(false);
    ui.update();
    EXPECT_EQ(ui.button_at_pointer(), 0);
    ui.mouse_leave();
    ui.update();
    EXPECT_EQ(ui.button_at_pointer(), -1);
}

// Background (8, 8, 12) at an empty corner and the card colour at (500, 100) show that the
// document drew over the white clear. After shutdown the context is gone, render leaves the white
// untouched, and pointer and update calls return -1 and false.
TEST_F(LauncherUiTest, RendersAndAfterShutdownDrawsNothing)
{
    show(main_screen(2));
    canvas.clear({255, 255, 255, 255});
    ui.render();
    const Rgba empty = canvas.at(845, 470);
    EXPECT_EQ(empty.r, 8);
    EXPECT_EQ(empty.g, 8);
    EXPECT_EQ(empty.b, 12);
    const Rgba card = canvas.at(500, 100);
    EXPECT_EQ(card.r, 0x18);
    EXPECT_EQ(card.b, 0x20);

    ui.shutdown();
    EXPECT_FALSE(ui.ready());
    EXPECT_EQ(context(), nullptr);
    canvas.clear({255, 255, 255, 255});
    ui.render();
    ui.mouse_move(100, 100);
    EXPECT_EQ(ui.button_at_pointer(), -1);
    EXPECT_FALSE(ui.update());
    EXPECT_EQ(canvas.at(845, 470).r, 255);
}

} // namespace
