// The SDL back-end drawing a document frame after frame with the engine's
// kept picture, against the same frames drawn whole: in both blending modes
// every pixel must come out the same, also where the document leaves what
// lies under it to show.
#include "ui/backends/ui_renderer.h"

#include "ui/doc/kept_drawing.h"
#include "ui/doc/rml.h"
#include "tests/support/ui_test_support.h"

#include <gtest/gtest.h>

#include <SDL3/SDL_iostream.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using uitest::Rgba;

const char* const body_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The body has no background: the clear colour shows around everything.
const char* const document_markup = R"(<rml><head><style>
body { font-family: body; font-size: 14px; line-height: 18px; color: #e0e0e0; }
#panel { position: absolute; left: 10px; top: 10px; width: 120px; height: 60px;
         background-color: #ffffff40; border-left-width: 3px; border-left-color: #ff8000; }
#faded { position: absolute; left: 150px; top: 10px; width: 150px; height: 40px; opacity: 0.6;
         background-color: #203040; }
#lone { position: absolute; left: 10px; top: 90px; color: #80ff80; }
#lone.hot { color: #ff4040; }
#pic { position: absolute; left: 150px; top: 60px; }
#list { position: absolute; left: 200px; top: 60px; width: 100px; height: 60px; overflow: auto;
        background-color: #101010; }
#list p { height: 20px; }
#grow { position: absolute; left: 10px; top: 150px; width: 40px; height: 20px; background-color: #0060ff; }
</style></head><body>
<div id="panel">Panel text</div>
<div id="faded">Faded <span>text</span></div>
<p id="lone">Words on their own</p>
<img id="pic" src="a.png"/>
<div id="list"><p>one</p><p>two</p><p>three</p><p>four</p><p>five</p></div>
<div id="grow"/>
</body></rml>)";

struct Step {
    const char* what;
    std::function<void(Rml::ElementDocument&)> change;
    bool still = false;  // changes nothing
};

std::vector<Step> steps()
{
    const auto none = [](Rml::ElementDocument&) {};
    std::vector<Step> out = {
        {"the first frame", none, true},
        {"nothing changed", none, true},
        {"nothing changed again", none, true},
        {"a translucent background", [](auto& d) { d.GetElementById("panel")->SetProperty("background-color", "#ff000060"); }},
        {"a text colour by class", [](auto& d) { d.GetElementById("lone")->SetClass("hot", true); }},
        {"hidden: what lay under shows", [](auto& d) { d.GetElementById("panel")->SetProperty("visibility", "hidden"); }},
        {"shown again", [](auto& d) { d.GetElementById("panel")->RemoveProperty("visibility"); }},
        {"fainter, with what it holds", [](auto& d) { d.GetElementById("faded")->SetProperty("opacity", "0.3"); }},
        {"a colour the text inside takes", [](auto& d) { d.GetElementById("faded")->SetProperty("color", "#ff00ff"); }},
        {"what it holds hidden alone",
         [](auto& d) { d.GetElementById("faded")->GetChild(1)->SetProperty("visibility", "hidden"); }},
        {"two apart at once, one inside a faded box",
         [](auto& d) {
             d.GetElementById("faded")->GetChild(1)->RemoveProperty("visibility");
             d.GetElementById("panel")->SetProperty("background-color", "#00ff0080");
         }},
        {"a list row inside its clip", [](auto& d) { d.GetElementById("list")->GetChild(2)->SetProperty("color", "#ffff00"); }},
        {"another picture of the same size", [](auto& d) { d.GetElementById("pic")->SetAttribute("src", "b.png"); }},
        {"a scroll", [](auto& d) { d.GetElementById("list")->SetScrollTop(25); }},
        {"a new size", [](auto& d) { d.GetElementById("grow")->SetProperty("width", "80px"); }},
        {"a colour after the move", [](auto& d) { d.GetElementById("grow")->SetProperty("background-color", "#00ff60"); }},
    };
    // Long enough for the picture to be taken again with the change in it.
    for (int i = 0; i < Rml::KeptDrawing::settle_frames + 2; ++i)
        out.push_back({"settling", none, true});
    out.push_back({"a colour after settling", [](auto& d) { d.GetElementById("lone")->SetClass("hot", false); }});
    out.push_back({"nothing changed at the end", none, true});
    return out;
}

std::size_t all_steps()
{
    return steps().size();
}

struct Frames {
    std::vector<std::vector<std::uint8_t>> pixels;
    int pictured = 0;  // frames after which a picture was kept
    int undrawn = 0;   // frames left as the output showed them
    int uncleared = 0; // frames drawn with no clear under them
};

class KeptPicture : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        uitest::write_png(scratch.path() / "a.png", 12, 12, [](int x, int) { return Rgba{255, 0, 0, static_cast<std::uint8_t>(x < 6 ? 255 : 128)}; });
        uitest::write_png(scratch.path() / "b.png", 12, 12, [](int, int y) { return Rgba{0, 0, 255, static_cast<std::uint8_t>(y < 6 ? 255 : 64)}; });
        std::size_t size = 0;
        void* bytes = SDL_LoadFile(body_font, &size);
        if (bytes) {
            font.assign(static_cast<Rml::byte*>(bytes), static_cast<Rml::byte*>(bytes) + size);
            SDL_free(bytes);
        }
    }

    // With `skip`, a frame the context says would repeat the last one is
    // not drawn at all: the output keeps what it shows, as a window does.
    // With `uncleared`, a frame the context says it covers whole is drawn
    // on an output left as a window's back buffer may be, with no clear.
    Frames draw(bool kept, bool skip = false, bool uncleared = false)
    {
        Frames frames;
        uitest::Canvas canvas(320, 200);
        sdlfe::Renderer renderer;
        renderer.attach(canvas.renderer(), GetParam());
        renderer.set_folder(scratch.path().string());
        EXPECT_TRUE(Rml::Initialise());
        EXPECT_TRUE(Rml::LoadFontFace(font, "body", Rml::Style::FontStyle::Normal));
        Rml::Context* context = Rml::CreateContext("kept", {320, 200}, &renderer);
        context->SetKeptDrawing(kept);
        Rml::ElementDocument* document = context->LoadDocumentFromMemory(document_markup);
        EXPECT_NE(document, nullptr);
        if (document) {
            document->Show(Rml::ModalFlag::None, Rml::FocusFlag::None);
            for (const Step& step : steps()) {
                step.change(*document);
                context->Update();
                if (skip && context->RendersUnchanged()) {
                    ++frames.undrawn;
                } else {
                    if (uncleared && context->CoversOutput()) {
                        ++frames.uncleared;
                        canvas.clear({255, 0, 255, 255});
                    } else {
                        canvas.clear({20, 30, 40, 255});
                    }
                    SDL_SetRenderDrawBlendMode(canvas.renderer(),
                                               GetParam() ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_BLEND_PREMULTIPLIED);
                    context->Render();
                    SDL_SetRenderClipRect(canvas.renderer(), nullptr);
                }
                frames.pixels.push_back(canvas.pixels());
                frames.pictured += Rml::KeptDrawing::Of(*document).HasPicture() ? 1 : 0;
            }
        }
        Rml::RemoveContext("kept");
        Rml::ReleaseRenderManagers(&renderer);
        Rml::Shutdown();
        return frames;
    }

    uitest::Scratch scratch;
    std::vector<Rml::byte> font;
};

// Every frame of `ours` has the pixels of the same frame of `whole`.
void expect_same_frames(const Frames& ours, const Frames& whole)
{
    const std::vector<Step> all = steps();
    ASSERT_EQ(whole.pixels.size(), all.size());
    ASSERT_EQ(ours.pixels.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& a = ours.pixels[i];
        const auto& b = whole.pixels[i];
        std::size_t first = 0;
        while (first < a.size() && (a[first] == b[first] || first % 4 == 3))
            ++first;
        EXPECT_EQ(first, a.size()) << "frame " << i << " (" << all[i].what << "): first difference at pixel "
                                   << first / 4 % 320 << "," << first / 4 / 320;
    }
}

TEST_P(KeptPicture, FramesComeOutAsTheWholeDocumentDrawn)
{
    if (font.empty())
        GTEST_SKIP() << "no DejaVu Sans on this machine";
    const Frames whole = draw(false);
    const Frames kept = draw(true);
    expect_same_frames(kept, whole);
    EXPECT_EQ(whole.pictured, 0);
    // Every frame after the first that moved nothing keeps one.
    EXPECT_GT(kept.pictured, static_cast<int>(all_steps()) - 8);
}

TEST_P(KeptPicture, FramesLeftUndrawnWhileUnchangedStillShowTheDocument)
{
    if (font.empty())
        GTEST_SKIP() << "no DejaVu Sans on this machine";
    const Frames whole = draw(false);
    const Frames skipping = draw(true, true);
    expect_same_frames(skipping, whole);
    EXPECT_EQ(draw(false, true).undrawn, 0) << "without kept drawing every frame is drawn";
    // Every frame that changes nothing, but the first.
    int still = 0;
    for (const Step& step : steps()) {
        still += step.still ? 1 : 0;
    }
    EXPECT_EQ(skipping.undrawn, still - 1);
}

TEST_P(KeptPicture, FramesDrawnWholeFromThePictureNeedNoClearUnder)
{
    if (font.empty())
        GTEST_SKIP() << "no DejaVu Sans on this machine";
    const Frames whole = draw(false);
    const Frames uncleared = draw(true, false, true);
    expect_same_frames(uncleared, whole);
    EXPECT_EQ(draw(false, false, true).uncleared, 0) << "without kept drawing every frame needs its clear";
    // Every frame after one that kept a picture, but those after a move.
    EXPECT_GT(uncleared.uncleared, static_cast<int>(all_steps()) - 10);
}

INSTANTIATE_TEST_SUITE_P(BothModes, KeptPicture, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Straight" : "Premultiplied");
                         });

} // namespace
