/*
 * Tests the painter by drawing documents into a RecordingRender and checking the exact geometry,
 * colours, textures and scissor regions it receives. Draw clears the recorded draws and renders
 * once, so each check sees a single frame. PlainDrawAt finds the untextured draw whose translation
 * equals an element's border-box origin. Further tests cover reuse and release of geometry and
 * textures, paint order by z-index and visibility, and hit testing through clipping boxes.
 */
#include "ui/doc/painter.h"

#include <gtest/gtest.h>

#include "ui/doc/doc_fixture.h"
#include "ui/doc/freetype_font_engine.h"
#include "ui/doc/layout_engine.h"

namespace {

using doc::ColourbPremultiplied;
using doc::Rectanglef;
using doc::Rectanglei;

class PainterTest : public DocFixture {
 protected:
  // Draws the document once, forgetting earlier calls.
  void Draw() {
    // The recorder appends draws on every render, so without this the draws of earlier frames
    // would mix into the checks.
    render.draws.clear();
    ASSERT_TRUE(context->Render());
  }
  // The untextured draw translated to the element's border box.
  const RecordingRender::Draw* PlainDrawAt(const std::string& id) {
    const doc::Vector2f at = BorderBox(id).p0;
    for (const RecordingRender::Draw* d : render.PlainDraws()) {
      // Draws are matched by position only, so if two elements share a border-box origin, the
      // first draw in paint order is returned.
      if (d->translation == at) return d;
    }
    // Adds a failure without stopping the test; callers ASSERT_NE on the result before using it.
    ADD_FAILURE() << "no draw for " << id;
    return nullptr;
  }
};

TEST_F(PainterTest, DrawsBackgroundAndBordersWithOpacity) {
  ASSERT_NE(Load("#a { position: absolute; left: 10px; top: 20px; width: 50px; height: 30px;"
                 " background-color: #ff0000; border-left-width: 3px; border-left-color: #00ff00;"
                 " border-top-width: 2px; border-top-color: #0000ff80; opacity: 0.5; }",
                 "<div id='a'/>"),
            nullptr);
  Draw();
  const RecordingRender::Draw* d = PlainDrawAt("a");
  ASSERT_NE(d, nullptr);
  // Each quad is 4 vertices and 6 indices (two triangles), giving 3 quads. The right and bottom
  // borders have no width and produce no quad.
  ASSERT_EQ(d->vertices.size(), 12u) << "background, top side, left side";
  ASSERT_EQ(d->indices.size(), 18u);
  const struct {
    Rectanglef rect;
    ColourbPremultiplied colour;
  } quads[] = {
      {{{0, 0}, {53, 32}}, {128, 0, 0, 128}},
      {{{0, 0}, {53, 2}}, {0, 0, 64, 64}},
      {{{0, 2}, {3, 32}}, {0, 128, 0, 128}},
  };
  for (int q = 0; q < 3; ++q) {
    // Vertex 0 and vertex 2 of each quad are its opposite corners, p0 and p1.
    EXPECT_EQ(d->vertices[q * 4].position, quads[q].rect.p0) << q;
    EXPECT_EQ(d->vertices[q * 4 + 2].position, quads[q].rect.p1) << q;
    EXPECT_EQ(d->vertices[q * 4].colour, quads[q].colour) << q;
  }
  EXPECT_FALSE(d->scissor_on);

  // Kept while the document shows, drawn again without being made again,
  // and handed back with the render resources.
  const int compiled = render.compiled;
  EXPECT_GT(render.live_geometry, 0);
  Draw();
  EXPECT_EQ(render.compiled, compiled) << "nothing changed: no geometry is made again";
  ASSERT_NE(PlainDrawAt("a"), nullptr);
  // Releasing the render managers must hand back every geometry handle the recorder gave out, so
  // the live count returns to 0.
  doc::ReleaseRenderManagers(&render);
  EXPECT_EQ(render.live_geometry, 0) << "every geometry is released";
}

TEST_F(PainterTest, DrawsTextFromAGlyphTextureMadeOnce) {
  ASSERT_NE(Load("#t { color: #ffffff; position: absolute; left: 5px; top: 7px; }", "<p id='t'>Hi \xFF</p>"), nullptr);
  Draw();
  auto text = render.TextDraws();
  ASSERT_EQ(text.size(), 1u);
  // The space yields no quad, so three glyphs give 3 × 4 vertices.
  EXPECT_EQ(text[0]->vertices.size(), 3u * 4) << "H, i and the replacement character";
  EXPECT_EQ(text[0]->vertices[0].colour, (ColourbPremultiplied{255, 255, 255, 255}));
  const Rectanglef bounds = text[0]->Bounds();
  const Rectanglef box = BorderBox("t");
  EXPECT_GE(bounds.Left(), box.Left());
  EXPECT_GE(bounds.Top(), box.Top());
  EXPECT_LE(bounds.Bottom(), box.Bottom());
  // All glyphs come from a single generated texture.
  EXPECT_EQ(render.generated, 1);
  Draw();
  EXPECT_EQ(render.generated, 1) << "an unchanged atlas is not handed over again";
  EXPECT_EQ(render.TextDraws().size(), 1u);
}

TEST_F(PainterTest, DrawsPicturesAndLoadsThemAgainAfterARelease) {
  // The picture is 13 × 10 px. It is known to the recorder by its source text, query part
  // included.
  render.pictures["check.png?13"] = {13, 10};
  ASSERT_NE(Load("#i { position: absolute; left: 4px; top: 6px; padding: 1px; }"
                 "#t { color: #ffffff; }",
                 "<img id='i' src='check.png?13'/><p id='t'>x</p>"),
            nullptr);
  Draw();
  auto pictures = render.DrawsOf("check.png?13");
  ASSERT_EQ(pictures.size(), 1u);
  // The box sits at (4, 6), and the 1 px padding moves the content box to (5, 7); adding the
  // picture's 13 × 10 px size gives (18, 17).
  EXPECT_EQ(pictures[0]->Bounds(), (Rectanglef{{5, 7}, {18, 17}})) << "the content box";
  // Vertex 2 is the far corner of the quad, so it takes the texture's far corner (1, 1).
  EXPECT_EQ(pictures[0]->vertices[2].tex_coord, doc::Vector2f(1, 1));
  EXPECT_EQ(render.loads.size(), 1u);

  const int textures_before = static_cast<int>(render.textures.size());
  EXPECT_EQ(textures_before, 2) << "the picture and one glyph page";
  // Drops every texture from the recorder, so both the picture and the glyph page must be made
  // again before the next draw.
  doc::ReleaseTextures(&render);
  EXPECT_TRUE(render.textures.empty());
  // The update comes before the draw so the released textures are loaded again on next use.
  context->Update();
  Draw();
  EXPECT_EQ(render.loads.size(), 2u) << "loaded again on next use";
  EXPECT_EQ(render.DrawsOf("check.png?13").size(), 1u);
  EXPECT_EQ(render.TextDraws().size(), 1u);
  EXPECT_EQ(render.textures.size(), 2u);
}

TEST_F(PainterTest, ClipsToBoxesWithHiddenOrScrollingOverflow) {
  ASSERT_NE(Load("#clip { position: absolute; left: 10px; top: 10px; width: 100px; height: 50px; overflow: hidden; }"
                 "#inner { height: 200px; background-color: #ff0000; }"
                 "#nested { position: absolute; left: 50px; top: 25px; width: 100px; height: 100px;"
                 " overflow: auto; background-color: #00ff00; }"
                 "#deep { height: 300px; margin-left: 1px; background-color: #0000ff; }"
                 "#out { position: absolute; top: 100px; width: 5px; height: 5px; background-color: #ffffff; }"
                 "#gone { position: absolute; left: 200px; top: 0px; width: 50px; height: 50px; overflow: hidden; }"
                 "#gone-child { width: 10px; height: 10px; margin-top: 60px; background-color: #ffffff; }"
                 "#gone-inner { position: absolute; width: 0px; height: 0px; overflow: hidden; }"
                 "#gone-inner-child { width: 10px; height: 10px; background-color: #ffffff; }",
                 "<div id='clip'><div id='inner'/><div id='nested'><div id='deep'/></div></div><div id='out'/>"
                 "<div id='gone'><div id='gone-inner'><div id='gone-inner-child'/></div></div>"),
            nullptr);
  Draw();
  const struct {
    std::string id;
    bool on;
    Rectanglei scissor;
  } cases[] = {
      {"inner", true, {{10, 10}, {110, 60}}},
      {"nested", true, {{10, 10}, {110, 60}}},
      {"deep", true, {{60, 35}, {110, 60}}},  // both clips at once
      {"out", false, {}},
  };
  for (const auto& c : cases) {
    const RecordingRender::Draw* d = PlainDrawAt(c.id);
    ASSERT_NE(d, nullptr) << c.id;
    EXPECT_EQ(d->scissor_on, c.on) << c.id;
    if (c.on) {
      EXPECT_EQ(d->scissor, c.scissor) << c.id;
    }
  }
  for (const RecordingRender::Draw* d : render.PlainDraws()) {
    // gone-inner is 0 × 0 with hidden overflow, so its child gets an empty clip and produces no
    // draw.
    EXPECT_NE(d->translation, BorderBox("gone-inner-child").p0) << "inside an empty clip: not drawn";
  }

  // Scrolling moves what is inside, not the clip.
  Get("nested")->SetScrollTop(40);
  Draw();
  const RecordingRender::Draw* deep = PlainDrawAt("deep");
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->translation, doc::Vector2f(61, 35 - 40));
  EXPECT_EQ(deep->scissor, (Rectanglei{{60, 35}, {110, 60}}));
}

TEST_F(PainterTest, PaintsPositionedBoxesByZIndexAndSkipsHiddenOnes) {
  ASSERT_NE(Load(".b { width: 10px; height: 10px; background-color: #ffffff; }"
                 "#top { position: relative; z-index: 2; } #below { position: relative; z-index: -1; }"
                 "#hidden { visibility: hidden; } #shown { visibility: visible; }",
                 "<div class='b' id='top'/><div class='b' id='flow'/><div class='b' id='below'/>"
                 "<div class='b' id='hidden'><div class='b' id='shown'/></div>"
                 "<div class='b' id='faded' style='opacity: 0'/>"),
            nullptr);
  Draw();
  std::vector<float> order;
  for (const RecordingRender::Draw* d : render.PlainDraws()) order.push_back(d->translation.y);
  // The boxes are 10 px tall in flow order, so y 0, 10, 20, 30 and 40 belong to top, flow, below,
  // hidden (with shown inside it) and faded. The z-index -1 box paints first and the z-index 2 box
  // last; a visible child of a hidden box is still drawn.
  EXPECT_EQ(order, (std::vector<float>{20, 10, 30, 0})) << "below, flow, shown, top; hidden and faded not drawn";
}

TEST_F(PainterTest, HitTestsRespectClipping) {
  ASSERT_NE(
      Load("#clip { position: absolute; left: 10px; top: 10px; width: 100px; height: 50px; overflow: hidden; }"
           "#inner { height: 200px; } #over { position: absolute; left: 0px; top: 0px; width: 20px; height: 20px; }",
           "<div id='clip'><div id='inner'/></div><div id='over'/>"),
      nullptr);
  const struct {
    doc::Vector2f point;
    std::string id;  // empty: nothing (the body is as tall as its flow, here none)
  } cases[] = {
      {{50, 30}, "inner"},
      {{50, 100}, ""},  // the inner box goes on below the clip, unseen
      {{15, 15}, "over"},
      {{300, 200}, ""},
  };
  for (const auto& c : cases) {
    doc::Element* hit = context->GetElementAtPoint(c.point);
    EXPECT_EQ(hit, c.id.empty() ? nullptr : Get(c.id)) << c.point.x << "," << c.point.y;
  }
}

}  // namespace
