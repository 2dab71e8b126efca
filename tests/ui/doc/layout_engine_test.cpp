/*
 * Checks the layout engine through DocFixture: each test loads a style sheet and body into a 400 ×
 * 300 context and compares border boxes, scroll ranges or layout counts with values worked out by
 * hand. The cases cover block and inline flow, sizing limits, positioning, percentages, pictures
 * sized by their texture, scrolling, layout only after a change, dp units under the density ratio,
 * the normal line height of a face, and ScrollIntoView. Layout counts are read before and after a
 * change, so a test can tell which changes cost a layout.
 */
#include "ui/doc/layout_engine.h"

#include <gtest/gtest.h>

#include "ui/doc/doc_fixture.h"

namespace {

struct Expected {
  std::string id;
  float x, y, width, height;  // border box in output pixels
};

// One document per case: the style sheet, the body markup and the boxes expected in it.
struct Case {
  std::string name;
  std::string style;
  std::string body;
  std::vector<Expected> boxes;
};

class LayoutTest : public DocFixture {};

// Worked numbers: a's 10 px margins leave 380 px, its height is 50 + 2 × 5 padding + 2 border =
// 62, and b starts at 10 + 62 + 10 = 82; centred, (400 − 100) / 2 = 150; the 60 px paragraph holds
// five 12 px characters, so no two 3-letter words share a line and three 24 px lines give 72; q
// moves left by 10% of 400 = 40.
TEST_F(LayoutTest, PlacesBoxes) {
  // The context is 400 x 300; "mono" at 20 px is 12 px a character and
  // the lines are 24 px.
  const Case cases[] = {
      {"blocks stack with margins, borders and padding",
       "#a { height: 50px; margin: 10px; padding: 5px; border-top-width: 2px; } #b { height: 20px; }",
       "<div id='a'/><div id='b'/>",
       {{"a", 10, 10, 380, 62}, {"b", 0, 82, 400, 20}}},
      {"min and max widths win over the width",
       "#a { width: 100px; min-width: 150px; height: 1px; } #b { width: 50%; max-width: 120px; height: 1px; }",
       "<div id='a'/><div id='b'/>",
       {{"a", 0, 0, 150, 1}, {"b", 0, 1, 120, 1}}},
      {"min and max heights",
       "#a { min-height: 30px; } #b { height: 80px; max-height: 40px; }",
       "<div id='a'/><div id='b'/>",
       {{"a", 0, 0, 400, 30}, {"b", 0, 30, 400, 40}}},
      {"auto side margins centre a block",
       "#a { width: 100px; height: 10px; margin-left: auto; margin-right: auto; }",
       "<div id='a'/>",
       {{"a", 150, 0, 100, 10}}},
      {"text breaks into lines that make the height",
       "#p { width: 60px; }",
       "<p id='p'>aaa bbb ccc</p>",
       {{"p", 0, 0, 60, 72}}},
      {"nowrap keeps one line",
       "#p { width: 60px; white-space: nowrap; }",
       "<p id='p'>aaa bbb ccc</p>",
       {{"p", 0, 0, 60, 24}}},
      {"display none takes no room",
       "#gone { display: none; height: 50px; } #n { height: 10px; }",
       "<div id='gone'>text</div><div id='n'/>",
       {{"gone", 0, 0, 0, 0}, {"n", 0, 0, 400, 10}}},
      {"relative offsets move the box, not its followers",
       "#r { position: relative; top: 5px; left: 7px; height: 10px; } #n { height: 10px; }"
       "#q { position: relative; bottom: 10%; right: 10%; height: 10px; }",
       "<div id='r'/><div id='n'/><div id='q'/>",
       {{"r", 7, 5, 400, 10}, {"n", 0, 10, 400, 10}, {"q", -40, 20, 400, 10}}},
      {"absolute boxes sit in the padding box of the positioned ancestor",
       "#box { position: relative; width: 200px; height: 100px; padding: 10px; margin-top: 4px; }"
       "#br { position: absolute; right: 5px; bottom: 5px; width: 20px; height: 10px; }"
       "#wide { position: absolute; left: 10px; right: 10px; top: 0px; height: 6px; }"
       "#after { height: 3px; }",
       "<div id='box'><div id='br'/><div id='wide'/></div><div id='after'/>",
       {{"box", 0, 4, 220, 120}, {"br", 195, 109, 20, 10}, {"wide", 10, 4, 200, 6}, {"after", 0, 124, 400, 3}}},
      {"absolute boxes without offsets stay where they were",
       "#a { height: 10px; } #abs { position: absolute; width: 5px; height: 5px; }",
       "<div id='a'/><div id='abs'/>",
       {{"abs", 0, 10, 5, 5}}},
      {"percentages of the containing block",
       "#outer { width: 200px; height: 100px; } #inner { width: 25%; height: 50%; padding-left: 10%; }",
       "<div id='outer'><div id='inner'/></div>",
       {{"inner", 0, 0, 70, 50}}},
      {"inline-blocks shrink to their text",
       "#ib { display: inline-block; padding: 2px; }",
       "<div><span id='ib'>abc</span></div>",
       {{"ib", 0, 24 - 28, 3 * 12 + 4, 28}}},
  };
  // In the absolute case the padding box of box spans 0..220 by 4..124, so br sits at 220 − 5 − 20
  // = 195 and 124 − 5 − 10 = 109, and wide is 220 − 20 = 200 wide; inner is 25% of 200 plus 10% of
  // 200 padding = 70.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Load(c.style, c.body), nullptr);
    for (const Expected& e : c.boxes) {
      // The inline-block's place depends on the line's baseline, so only its size is compared: 3 ×
      // 12 px of text plus 4 px padding across, one 24 px line plus 4 down.
      if (c.name == "inline-blocks shrink to their text") {
        // Its bottom margin edge sits on the baseline of the line.
        const doc::Rectanglef box = BorderBox(e.id);
        EXPECT_FLOAT_EQ(box.Width(), e.width);
        EXPECT_FLOAT_EQ(box.Height(), e.height);
        continue;
      }
      EXPECT_EQ(BorderBox(e.id), doc::Rectanglef::FromPositionSize({e.x, e.y}, {e.width, e.height})) << e.id;
    }
    context->UnloadDocument(document);
  }
}

// In 250 px, b1 takes 0..100 and the x one character after it, so b2 starts after both; b3 would
// end past 250 and starts a second line.
TEST_F(LayoutTest, InlineBlocksFlowInLinesOnTheBaseline) {
  ASSERT_NE(Load("#row { width: 250px; } .b { display: inline-block; width: 100px; height: 30px; }",
                 "<div id='row'><div class='b' id='b1'/>x<div class='b' id='b2'/><div class='b' id='b3'/></div>"),
            nullptr);
  const doc::Rectanglef b1 = BorderBox("b1");
  const doc::Rectanglef b2 = BorderBox("b2");
  const doc::Rectanglef b3 = BorderBox("b3");
  EXPECT_EQ(b1.Left(), 0);
  EXPECT_EQ(b2.Left(), 100 + cell) << "after the x";
  EXPECT_EQ(b2.Top(), b1.Top());
  EXPECT_EQ(b3.Left(), 0) << "the third does not fit in 250 px";
  const doc::Rectanglef row = BorderBox("row");
  EXPECT_GT(b3.Top(), b1.Bottom() - 0.01f);
  EXPECT_GE(row.Bottom(), b3.Bottom());
  // Both lines are one inline-block tall, so the second starts halfway down the row.
  EXPECT_EQ(b3.Top() - b1.Top(), row.Height() / 2) << "two lines of equal height";
}

// The texture is 13 × 10 px: a 5 px height gives 5 × 13 / 10 = 6.5 px width, and a 26 px width
// gives 20 px height.
TEST_F(LayoutTest, PicturesTakeTheSizeOfTheirTexture) {
  render.pictures["check.png?13"] = {13, 10};
  ASSERT_NE(Load("#w { width: 26px; } #h { height: 5px; }",
                 "<div><img id='i' src='check.png?13'/><img id='w' src='check.png?13'/>"
                 "<img id='h' src='check.png?13'/><img id='missing' src='gone.png'/></div>"),
            nullptr);
  EXPECT_EQ(BorderBox("h").Size(), doc::Vector2f(6.5f, 5)) << "so does a set height";
  EXPECT_EQ(BorderBox("i").Size(), doc::Vector2f(13, 10));
  EXPECT_EQ(BorderBox("w").Size(), doc::Vector2f(26, 20)) << "a set width keeps the shape";
  EXPECT_EQ(BorderBox("missing").Size(), doc::Vector2f(0, 0));
  EXPECT_EQ(render.loads, (std::vector<std::string>{"check.png?13", "gone.png"})) << "source text as given, once";
}

// Client height is 50 + 10 padding = 60 and the content 3 × 40 + 10 = 130, so the scroll runs from
// 0 to 70 and 1000 is held at 70.
TEST_F(LayoutTest, ScrollsOverflowingContent) {
  ASSERT_NE(Load("#s { height: 50px; padding: 5px; overflow: auto; } .c { height: 40px; }",
                 "<div id='s'><div class='c'/><div class='c' id='second'/><div class='c'/></div>"),
            nullptr);
  doc::Element* s = Get("s");
  EXPECT_EQ(s->GetClientHeight(), 60);
  EXPECT_EQ(s->GetScrollHeight(), 130) << "three children and the padding";
  EXPECT_EQ(BorderBox("second").Top(), 45);
  s->SetScrollTop(1000);
  EXPECT_EQ(s->GetScrollTop(), 70);
  EXPECT_EQ(BorderBox("second").Top(), 45 - 70);
  const int layouts = LayoutCount();
  context->Update();
  EXPECT_EQ(LayoutCount(), layouts) << "scrolling needs no layout";

  // Content shrinks: the scroll position is held inside the new range.
  document->GetElementById("second")->SetClass("gone", true);
  document->GetElementById("second")->SetProperty("display", "none");
  // Without second the content is 2 × 40 + 10 = 90, the range 0..30, and 70 is brought down to 30.
  context->Update();
  EXPECT_EQ(s->GetScrollHeight(), 90);
  EXPECT_EQ(s->GetScrollTop(), 30);
}

// Layouts are counted per cause: a class that changes a height, new inner content and new
// dimensions each cost exactly one.
TEST_F(LayoutTest, AnUnchangedFrameLaysOutNothing) {
  ASSERT_NE(Load(".big { height: 40px; }", "<div id='a'>some text</div><div id='b'/>"), nullptr);
  const int first = LayoutCount();
  EXPECT_GE(first, 1);
  for (int i = 0; i < 3; ++i) context->Update();
  EXPECT_EQ(LayoutCount(), first);

  Get("a")->SetClass("big", true);
  context->Update();
  EXPECT_EQ(LayoutCount(), first + 1);
  EXPECT_EQ(BorderBox("b").Top(), 40);

  Get("a")->SetInnerRML("");
  context->Update();
  EXPECT_EQ(LayoutCount(), first + 2);

  context->SetDimensions({200, 100});
  context->Update();
  EXPECT_EQ(LayoutCount(), first + 3);
  EXPECT_EQ(BorderBox("b").Width(), 200);
}

// At ratio 2, 10dp is 20 px and 30dp 60 px; the paragraph is one 12dp = 24 px line.
TEST_F(LayoutTest, DpLengthsAndFontsFollowTheRatio) {
  context->SetDensityIndependentPixelRatio(2);
  ASSERT_NE(Load("#a { height: 10dp; width: 30dp; } #t { font-size: 10dp; line-height: 12dp; }",
                 "<div id='a'/><p id='t'>ab</p>"),
            nullptr);
  EXPECT_EQ(BorderBox("a").Size(), doc::Vector2f(60, 20));
  EXPECT_EQ(BorderBox("t").Height(), 24);
  EXPECT_EQ(Get("t")->GetComputedValues().font_size(), 20);
}

}  // namespace

namespace {

TEST_F(LayoutTest, NormalLineHeightIsTheRoundedLineSpacingOfTheFace) {
  // DejaVu Sans spaces its lines 2384/2048 of the pixel size, and the
  // pixel size is the dp size times the ratio, rounded.
  const struct {
    float ratio;
    std::string size;
    float line;
  } cases[] = {
      {1, "16dp", 19},     // 18.6
      {1.5f, "11dp", 20},  // 16.5 px is asked for as 17: 19.8
      {2, "10dp", 23},     // 23.3
      {1, "10px", 12},     // 11.6
  };
  for (const auto& c : cases) {
    context->SetDensityIndependentPixelRatio(c.ratio);
    ASSERT_NE(Load("#t { font-family: sans; font-size: " + c.size + "; line-height: normal; } #n { }",
                   "<p id='t'>Words</p><p id='n'>Words</p>"),
              nullptr);
    // The face spacing is taken at the rounded pixel size: at an unrounded 16.5 px it would be
    // 19.2 and round to 19, not 20.
    EXPECT_EQ(BorderBox("t").Height(), c.line) << c.size << " at " << c.ratio;
    EXPECT_EQ(BorderBox("n").Height(), 24) << "a set line-height stays";
    context->UnloadDocument(document);
  }
}

}  // namespace

namespace {

// In list, rows r0..r4 span 0..100 and tall 100..180 with 50 px in view, so its scroll runs from 0
// to 130.
TEST_F(LayoutTest, ScrollsElementsIntoViewOfTheClosestScrollingBox) {
  ASSERT_NE(Load("#outer { height: 100px; overflow: auto; } #list { height: 50px; overflow: auto; }"
                 ".row { height: 20px; } #tall { height: 80px; }",
                 "<div id='outer'><div id='list'><div class='row' id='r0'/><div class='row' id='r1'/>"
                 "<div class='row' id='r2'/><div class='row' id='r3'/><div class='row' id='r4'/>"
                 "<div id='tall'/></div><div class='row'/><div class='row'/><div class='row'/>"
                 "<div class='row' id='far'/></div>"),
            nullptr);
  // Nearest alignment on both axes, applied at once, moving only the closest scrolling ancestor.
  doc::ScrollIntoViewOptions nearest{doc::ScrollAlignment::Nearest, doc::ScrollAlignment::Nearest,
                                     doc::ScrollBehavior::Instant, doc::ScrollParentage::Closest};
  doc::Element* list = Get("list");
  const struct {
    std::string id;
    float before, after;
  } cases[] = {
      {"r1", 0, 0},      // in view: stays
      {"r3", 0, 30},     // below: its bottom comes to the bottom
      {"r0", 30, 0},     // above: its top comes to the top
      {"tall", 0, 100},  // taller than the view: its top comes to the top
      {"r4", 170, 80},   // above again, from far down
  };
  // Traced: r3's bottom 80 − 50 = 30; r0's top 0; tall's top 100; 170 is held at 130, where r4's
  // top 80 lies above the view and becomes the scroll.
  for (const auto& c : cases) {
    list->SetScrollTop(c.before);
    Get(c.id)->ScrollIntoView(nearest);
    EXPECT_EQ(list->GetScrollTop(), c.after) << c.id;
  }
  EXPECT_EQ(Get("outer")->GetScrollTop(), 0) << "only the closest scrolling box moves";
  Get("far")->ScrollIntoView(nearest);
  EXPECT_EQ(Get("outer")->GetScrollTop(), 30) << "50 + 60 + 20 - 100";
}

}  // namespace
