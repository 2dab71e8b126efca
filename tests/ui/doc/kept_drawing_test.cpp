// What the engine keeps between frames: each element's geometry, made again
// only when its paint or box changed; a change of paint alone laid out no
// more; and, where the host allows it, a picture of the whole output that an
// unchanged frame is drawn from.
#include "ui/doc/kept_drawing.h"

#include <gtest/gtest.h>

#include <functional>

#include "ui/doc/doc_fixture.h"

namespace {

using doc::Rectanglei;

// Frame clears the recorded draws first, so each check sees only the draws of that one frame;
// Render must report success.
class KeptDrawingTest : public DocFixture {
 protected:
  void Frame() {
    render.draws.clear();
    context->Update();
    ASSERT_TRUE(context->Render());
  }
  // An element counts as drawn when a plain draw is translated to its border box's top-left
  // corner; the sheet puts each tested element at its own corner, so the match names one element.
  bool Drawn(const std::string& id) {
    const doc::Vector2f at = BorderBox(id).p0;
    for (const RecordingRender::Draw* d : render.PlainDraws())
      if (d->translation == at) return true;
    return false;
  }
};

// Every box is absolutely placed at its own spot, so changing one moves no other; c's hover
// changes only a colour, d's hover a width, and s holds 100 px of content in a 30 px box.
const char* const kSheet =
    "#a { position: absolute; left: 10px; top: 10px; width: 40px; height: 20px; background-color: #ff0000;"
    "     border-top-width: 2px; border-top-color: #000000; }"
    "#b { position: absolute; left: 100px; top: 10px; width: 60px; height: 30px; background-color: #0000ff;"
    "     color: #ffffff; }"
    "#c { position: absolute; left: 10px; top: 100px; width: 50px; height: 50px; background-color: #00ff00; }"
    "#c:hover { background-color: #ffffff; }"
    "#d { position: absolute; left: 200px; top: 100px; width: 50px; height: 20px; background-color: #00ff00; }"
    "#d:hover { width: 60px; }"
    "#s { position: absolute; left: 300px; top: 200px; width: 50px; height: 30px; overflow: auto; }"
    "#s div { height: 100px; background-color: #ffffff; }";
const char* const kBody = "<div id='a'/><div id='b'>xy</div><div id='c'/><div id='d'/><div id='s'><div/></div>";

TEST_F(KeptDrawingTest, PaintAloneIsDrawnAnewWithoutALayout) {
  ASSERT_NE(Load(kSheet, kBody), nullptr);
  // Each case is one change with its expected cost, measured from a settled frame: opacity fades
  // b's box and its text, so two geometries; hiding compiles nothing and showing again only the
  // box; display none lays out once and compiles nothing new.
  const struct {
    const char* what;
    std::function<void(const std::function<doc::Element*(const std::string&)>& get)> change;
    int layouts;     // layouts the change costs
    int geometries;  // geometries made again
  } cases[] = {
      {"a background colour", [](const auto& get) { get("a")->SetProperty("background-color", "#123456"); }, 0, 1},
      {"a text colour", [](const auto& get) { get("b")->SetProperty("color", "#ff00ff"); }, 0, 1},
      {"an opacity, faded with what is inside", [](const auto& get) { get("b")->SetProperty("opacity", "0.5"); }, 0, 2},
      {"a border colour", [](const auto& get) { get("a")->SetProperty("border-top-color", "#ffff00"); }, 0, 1},
      {"hidden", [](const auto& get) { get("c")->SetProperty("visibility", "hidden"); }, 0, 0},
      {"shown again", [](const auto& get) { get("c")->RemoveProperty("visibility"); }, 0, 1},
      {"a :hover rule of colour", [](const auto& get) { get("c")->SetPseudoClass("hover", true); }, 0, 1},
      {"a :hover rule of size", [](const auto& get) { get("d")->SetPseudoClass("hover", true); }, 1, 1},
      {"a width", [](const auto& get) { get("b")->SetProperty("width", "70px"); }, 1, 1},
      {"a font size: the text alone", [](const auto& get) { get("b")->SetProperty("font-size", "30px"); }, 1, 1},
      {"display none", [](const auto& get) { get("a")->SetProperty("display", "none"); }, 1, 0},
  };
  // The first frame builds everything, so the cases start from kept geometry.
  Frame();
  for (const auto& c : cases) {
    const int layouts = LayoutCount();
    render.compiled = 0;
    // Cases run in order on one document, so each starts from the state the one before left.
    c.change([this](const std::string& id) { return Get(id); });
    Frame();
    EXPECT_EQ(LayoutCount() - layouts, c.layouts) << c.what;
    EXPECT_EQ(render.compiled, c.geometries) << c.what;
    render.compiled = 0;
    Frame();
    EXPECT_EQ(render.compiled, 0) << c.what << ": drawn again as it was kept";
  }
}

TEST_F(KeptDrawingTest, APictureOfAnotherSizeIsLaidOutAgainOneOfTheSameSizeIsNot) {
  render.pictures = {{"one.png", {8, 8}}, {"same.png", {8, 8}}, {"wide.png", {16, 8}}};
  ASSERT_NE(Load("", "<img id='i' src='one.png'/><div id='after'>x</div>"), nullptr);
  Frame();
  // Cases run in order: from one.png, same.png keeps 8 × 8 and needs no layout, wide.png doubles
  // the width, missing.png changes the size again, and the empty source after it needs none.
  const struct {
    const char* source;
    int layouts;
  } cases[] = {{"same.png", 0}, {"wide.png", 1}, {"missing.png", 1}, {"", 0}};
  for (const auto& c : cases) {
    const int layouts = LayoutCount();
    Get("i")->SetAttribute("src", c.source);
    Frame();
    EXPECT_EQ(LayoutCount() - layouts, c.layouts) << "'" << c.source << "'";
    std::size_t pictures = 0;
    // Sums the draws of every known picture: one when the current source is known, none for a
    // missing or empty one, so the previous picture is no longer drawn.
    for (const auto& [source, size] : render.pictures) pictures += render.DrawsOf(source).size();
    EXPECT_EQ(pictures, render.pictures.count(c.source)) << "'" << c.source << "' is drawn";
  }
}

TEST_F(KeptDrawingTest, AnUnchangedFrameIsTheKeptPictureAlone) {
  // The host says it can save layers and the context opts in; the last test shows a picture needs
  // both.
  render.saves_layers = true;
  context->SetKeptDrawing(true);
  ASSERT_NE(Load(kSheet, kBody), nullptr);
  doc::KeptDrawing& kept = doc::KeptDrawing::Of(*document);

  Frame();
  EXPECT_EQ(render.saved, 0) << "just laid out: nothing worth keeping yet";
  EXPECT_TRUE(Drawn("a") && Drawn("b"));
  Frame();
  EXPECT_EQ(render.saved, 2) << "what lies under the document, then the output with it";
  EXPECT_TRUE(Drawn("a") && Drawn("b"));
  ASSERT_TRUE(kept.HasPicture());

  // Unchanged: the whole output comes from the kept picture as one unclipped rectangle the size of
  // the 400 × 300 context.
  Frame();
  ASSERT_EQ(render.draws.size(), 1u) << "one rectangle";
  ASSERT_EQ(render.SavedDraws().size(), 1u);
  EXPECT_EQ(render.draws[0].Bounds(), (doc::Rectanglef{{0, 0}, {400, 300}}));
  EXPECT_FALSE(render.draws[0].scissor_on);

  // A colour: the picture, then inside the element's area what lay under the
  // document and what is drawn there.
  Get("a")->SetProperty("background-color", "#00ffff");
  // Until the change has held for settle_frames frames, each frame draws the picture and then,
  // clipped to a's area, what lay under the document and the document itself.
  for (int frame = 1; frame < doc::KeptDrawing::settle_frames; ++frame) {
    Frame();
    ASSERT_GE(render.draws.size(), 3u) << frame;
    // a's border box runs from 10 to 50 across and from 10 to 32 down, 20 px plus its 2 px top
    // border; one pixel more on each side gives 9..51 and 9..33.
    const Rectanglei area{{9, 9}, {51, 33}};  // a's border box and one pixel around it
    EXPECT_FALSE(render.draws[0].scissor_on);
    EXPECT_EQ(render.SavedDraws().size(), 2u) << frame;
    EXPECT_TRUE(render.draws[1].scissor_on);
    EXPECT_EQ(render.draws[1].scissor, area) << frame;
    EXPECT_TRUE(Drawn("a")) << frame;
    EXPECT_FALSE(Drawn("b")) << frame << ": out of the area";
    for (std::size_t i = 1; i < render.draws.size(); ++i)
      EXPECT_TRUE(render.draws[i].scissor_on && render.draws[i].scissor == area) << frame << ", draw " << i;
  }
  // No new picture is taken while the change settles.
  EXPECT_EQ(render.saved, 2);
  Frame();
  EXPECT_EQ(render.saved, 3) << "settled: the picture is taken again";
  Frame();
  EXPECT_EQ(render.draws.size(), 1u);

  // A text colour where there is no text: restyled, nothing drawn changes.
  Get("a")->SetProperty("color", "#123456");
  Frame();
  EXPECT_EQ(render.draws.size(), 1u) << "nothing to draw again";

  // Anything moved: drawn whole, the pictures dropped until it settles.
  const int released = render.released_textures;
  // b's new width needs a layout, which releases the textures of both pictures.
  Get("b")->SetProperty("width", "10px");
  Frame();
  EXPECT_EQ(render.released_textures - released, 2);
  EXPECT_FALSE(kept.HasPicture());
  EXPECT_TRUE(render.SavedDraws().empty());
  EXPECT_TRUE(Drawn("a") && Drawn("b"));
  // One frame after the layout is enough to take the pictures again.
  Frame();
  EXPECT_TRUE(kept.HasPicture());

  // So does a scroll, and a new output size.
  const struct {
    const char* what;
    std::function<void()> move;
  } moves[] = {{"a scroll", [&] { Get("s")->SetScrollTop(20); }},
               {"a new size", [&] { context->SetDimensions({380, 290}); }}};
  for (const auto& m : moves) {
    m.move();
    Frame();
    EXPECT_FALSE(kept.HasPicture()) << m.what;
    EXPECT_TRUE(Drawn("a") && Drawn("b")) << m.what;
    Frame();
    EXPECT_TRUE(kept.HasPicture()) << m.what;
  }
  Get("s")->SetScrollTop(20);
  Frame();
  EXPECT_EQ(render.draws.size(), 1u) << "a scroll to where it is already moves nothing";

  // Textures released by the host take the pictures with them.
  doc::ReleaseTextures(&render);
  EXPECT_FALSE(kept.HasPicture());
  Frame();
  Frame();
  EXPECT_TRUE(kept.HasPicture());
}

// RendersUnchanged, asked after Update, tells whether the next frame would repeat the last; the
// loop renders only when it would not, so only frames that are drawn can take a picture.
TEST_F(KeptDrawingTest, AFrameThatWouldRepeatTheLastIsKnownBeforeItIsDrawn) {
  render.saves_layers = true;
  context->SetKeptDrawing(true);
  ASSERT_NE(Load(kSheet, kBody), nullptr);
  doc::KeptDrawing& kept = doc::KeptDrawing::Of(*document);
  // `drawn` false: the frame is left undrawn when it would repeat the last,
  // as a window that keeps its last frame does.
  const struct {
    const char* what;
    std::function<void()> change;
    bool repeats;
    bool pictured;  // a picture is kept after the frame
  } steps[] = {
      {"the first frame", [] {}, false, false},
      {"nothing changed: left undrawn, no picture taken", [] {}, true, false},
      {"a colour: drawn whole and kept", [&] { Get("a")->SetProperty("background-color", "#00ffff"); }, false, true},
      {"nothing changed", [] {}, true, true},
      {"another colour: drawn over the picture", [&] { Get("a")->SetProperty("background-color", "#ff00ff"); },
       false, true},
      {"nothing changed while the area is drawn again", [] {}, true, true},
      {"the pictures let go while still", [&] { context->DropKeptPictures(); }, true, false},
      {"a colour after that: drawn whole and kept again",
       [&] { Get("a")->SetProperty("background-color", "#123456"); }, false, true},
      {"a scroll", [&] { Get("s")->SetScrollTop(20); }, false, false},
      {"laid out", [&] { Get("b")->SetProperty("width", "10px"); }, false, false},
      {"still", [] {}, true, false},
      {"a new size", [&] { context->SetDimensions({380, 290}); }, false, false},
      {"still at the new size", [] {}, true, false},
      {"textures released by the host", [&] { doc::ReleaseTextures(&render); }, false, false},
      {"still again", [] {}, true, false},
  };
  for (const auto& step : steps) {
    step.change();
    context->Update();
    // Asked before any rendering, so the answer rests on what changed since the last drawn frame,
    // not on this one.
    const bool repeats = context->RendersUnchanged();
    EXPECT_EQ(repeats, step.repeats) << step.what;
    if (!repeats) Frame();
    EXPECT_EQ(kept.HasPicture(), step.pictured) << step.what;
  }

  context->SetKeptDrawing(false);
  context->Update();
  EXPECT_FALSE(context->RendersUnchanged()) << "kept drawing off";
  context->SetKeptDrawing(true);
  // A second shown document makes every frame count as changed.
  doc::ElementDocument* second = context->LoadDocumentFromMemory("<rml><body><div id='x'/></body></rml>");
  ASSERT_NE(second, nullptr);
  second->Show(doc::ModalFlag::None, doc::FocusFlag::None);
  context->Update();
  EXPECT_FALSE(context->RendersUnchanged()) << "two documents shown";
  Frame();
  second->Close();
  context->Update();
  EXPECT_FALSE(context->RendersUnchanged()) << "the last frame showed the closed document too";
  Frame();
  context->Update();
  EXPECT_TRUE(context->RendersUnchanged()) << "drawn alone since";
}

// An opaque body filling the output hides whatever lies under the document, so only the output is
// saved and a partial redraw needs no under-layer.
TEST_F(KeptDrawingTest, WhatAnOpaqueDocumentHidesIsNotKept) {
  render.saves_layers = true;
  context->SetKeptDrawing(true);
  ASSERT_NE(Load(std::string("body { width: 100%; height: 100%; background-color: #202020; }") + kSheet, kBody),
            nullptr);
  Frame();
  Frame();
  EXPECT_EQ(render.saved, 1) << "the output alone";
  Get("a")->SetProperty("background-color", "#00ffff");
  Frame();
  EXPECT_EQ(render.SavedDraws().size(), 1u) << "the picture, and nothing of what lies under the document";
  EXPECT_TRUE(Drawn("a"));
  EXPECT_FALSE(Drawn("b"));

  // A see-through background changes the whole document: it is drawn whole,
  // and what lies under it is kept from then on.
  document->SetProperty("background-color", "#20202080");
  Frame();
  EXPECT_TRUE(Drawn("a") && Drawn("b"));
  Frame();
  // The earlier single save plus the two now, the output and what lies under it, make 3.
  EXPECT_EQ(render.saved, 3);
}

// Three frames each time, enough for a picture had one been allowed: off by default, then on but
// with two documents, then a host that cannot save layers.
TEST_F(KeptDrawingTest, NoPictureWithoutTheHostsConsentOrMoreThanOneDocument) {
  render.saves_layers = true;
  ASSERT_NE(Load(kSheet, kBody), nullptr);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(render.saved, 0) << "kept drawing is off at first";
  EXPECT_TRUE(Drawn("a") && Drawn("b"));

  context->SetKeptDrawing(true);
  doc::ElementDocument* second = context->LoadDocumentFromMemory("<rml><body><div id='x'/></body></rml>");
  ASSERT_NE(second, nullptr);
  second->Show(doc::ModalFlag::None, doc::FocusFlag::None);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(render.saved, 0) << "a picture of the output would hold both documents";
  EXPECT_TRUE(Drawn("a") && Drawn("b"));

  render.saves_layers = false;
  second->Close();
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_TRUE(Drawn("a") && Drawn("b")) << "a host that cannot save gets every frame drawn";
  EXPECT_FALSE(doc::KeptDrawing::Of(*document).HasPicture());
}

}  // namespace
