/*
 * Tests how the document context handles the pointer on a page with a scrolling list, a clipped
 * box and two overlapping boxes. Hit tests must respect clipping, scrolling and z-index. Wheel
 * turns scroll only auto overflow and move the hover at the next Update. Removing elements, hiding
 * the document or closing it clears the hover. The fixture loads a style and a body into a
 * document in a context and looks elements up by id.
 */
#include <gtest/gtest.h>

#include "tests/ui/doc/log_capture.h"
#include "ui/doc/doc_fixture.h"

namespace {

class ContextInputTest : public DocFixture {
 protected:
  // Gives "(none)" when nothing is hovered, so failure messages stay readable.
  std::string HoverId() {
    doc::Element* hover = context->GetHoverElement();
    return hover ? hover->GetId() : "(none)";
  }
  LogCapture log;
};

// A list 100 px tall of rows 40 px tall, inside a page; the rows outside
// the list's box are clipped away.
const char* const list_style =
    "body { height: 300px; }"
    "#list { position: absolute; left: 10px; top: 10px; width: 100px; height: 100px; overflow: auto; }"
    "#clip { position: absolute; left: 200px; top: 10px; width: 50px; height: 50px; overflow: hidden; }"
    ".row { height: 40px; } #wide { width: 100px; height: 100px; }"
    "#over { position: absolute; left: 150px; top: 0px; width: 20px; height: 20px; z-index: 1; }"
    "#under { position: absolute; left: 150px; top: 0px; width: 40px; height: 40px; }";
// Five rows of 40 px make 200 px of content in a 100 px list, so the list can scroll by up to 100.
const char* const list_body =
    "<div id='list'><div class='row' id='r0'/><div class='row' id='r1'/><div class='row' id='r2'/>"
    "<div class='row' id='r3'/><div class='row' id='r4'/></div>"
    "<div id='clip'><div id='wide'/></div><div id='over'/><div id='under'/>";

TEST_F(ContextInputTest, HitTestsRespectClippingAndPaintingOrder) {
  ASSERT_NE(Load(list_style, list_body), nullptr);
  const struct {
    float x, y;
    const char* id;
  } cases[] = {
      {15, 15, "r0"},   {15, 59, "r1"},   {15, 109, "r2"},  // r2 is cut at the list's bottom
      {15, 115, ""},                                       // r2 goes on below it, clipped
      {205, 55, "wide"}, {205, 65, ""},                    // the same for a hidden overflow
      {155, 5, "over"},  {175, 5, "under"},               // the higher z-index wins
      {300, 200, ""},                                       // only the document
  };
  // Rows start at y 10 and are 40 px tall: r0 spans 10..50, r1 50..90 and r2 90..130. An empty id
  // means the hit fell through to an ancestor with no id.
  for (const auto& c : cases) {
    doc::Element* hit = context->GetElementAtPoint({c.x, c.y});
    ASSERT_NE(hit, nullptr) << c.x << "," << c.y;
    EXPECT_EQ(hit->GetId(), c.id) << c.x << "," << c.y;
  }
  Get("list")->SetScrollTop(50);
  EXPECT_EQ(context->GetElementAtPoint({15, 15})->GetId(), "r1") << "scrolled by 50: 10 + 40 - 50 = 0 .. 40";
}

TEST_F(ContextInputTest, AWheelTurnMovesTheHoverAtTheNextUpdate) {
  // The added line-height sets the wheel's step; one step scrolls three lines, or 30 px.
  ASSERT_NE(Load(list_style + std::string("#list { line-height: 10px; }"), list_body), nullptr);
  context->ProcessMouseMove(15, 15, 0);
  EXPECT_EQ(HoverId(), "r0");
  EXPECT_TRUE(Get("r0")->IsPseudoClassSet("hover"));
  EXPECT_TRUE(Get("list")->IsPseudoClassSet("hover")) << "ancestors hover too";

  context->ProcessMouseWheel({0, 1}, 0);
  EXPECT_EQ(Get("list")->GetScrollTop(), 30) << "one step: three lines of 10 px";
  context->Update();
  EXPECT_EQ(HoverId(), "r0") << "10 + 40 - 30 = 20 > 15: still over r0";
  context->ProcessMouseWheel({0, 1}, 0);
  context->Update();
  EXPECT_EQ(HoverId(), "r1") << "scroll 60: r1 spans -10 .. 30";
  EXPECT_FALSE(Get("r0")->IsPseudoClassSet("hover"));
  EXPECT_TRUE(Get("r1")->IsPseudoClassSet("hover"));

  // Ten steps ask for 300 px and twenty steps back ask for 600 px; both clamp to the scroll range
  // 0..100.
  context->ProcessMouseWheel({0, 10}, 0);
  EXPECT_EQ(Get("list")->GetScrollTop(), 100) << "stops at the end: 200 - 100";
  context->ProcessMouseWheel({0, -20}, 0);
  EXPECT_EQ(Get("list")->GetScrollTop(), 0);

  context->ProcessMouseMove(205, 15, 0);
  // The pointer now rests over #wide inside #clip.
  context->ProcessMouseWheel({0, 1}, 0);
  EXPECT_EQ(Get("clip")->GetScrollTop(), 0) << "hidden overflow does not scroll by wheel";

  // Leaving clears the hover and its pseudo-class at once, and Update brings neither back.
  context->ProcessMouseLeave();
  EXPECT_EQ(context->GetHoverElement(), nullptr);
  EXPECT_FALSE(Get("wide")->IsPseudoClassSet("hover"));
  context->Update();
  EXPECT_EQ(context->GetHoverElement(), nullptr) << "no pointer, no hover";
}

TEST_F(ContextInputTest, RemovedElementsLeaveTheHover) {
  ASSERT_NE(Load(list_style, list_body), nullptr);
  context->ProcessMouseMove(15, 15, 0);
  ASSERT_EQ(HoverId(), "r0");
  // Replacing the list's contents drops the hover from the removed row and its ancestors straight
  // away; the next Update finds the new row under the unmoved pointer.
  Get("list")->SetInnerRML("<div class='row' id='n0'/>");
  EXPECT_EQ(context->GetHoverElement(), nullptr);
  EXPECT_FALSE(Get("list")->IsPseudoClassSet("hover"));
  context->Update();
  EXPECT_EQ(HoverId(), "n0");
  doc::Element* list = Get("list");
  // Removing an ancestor of the hovered row also clears the hover.
  list->GetParentNode()->RemoveChild(list);
  EXPECT_EQ(context->GetHoverElement(), nullptr);
}

TEST_F(ContextInputTest, HiddenAndClosedDocumentsAreNotHit) {
  ASSERT_NE(Load(list_style, list_body), nullptr);
  // A hidden document is skipped by hit tests; after Show and an Update it is hit again.
  document->Hide();
  EXPECT_EQ(context->GetElementAtPoint({15, 15}), nullptr);
  document->Show();
  context->Update();
  EXPECT_EQ(context->GetElementAtPoint({15, 15})->GetId(), "r0");
  context->ProcessMouseMove(15, 15, 0);
  // After Close and an Update, the context holds no documents and no hover.
  document->Close();
  context->Update();
  EXPECT_EQ(context->GetNumDocuments(), 0);
  EXPECT_EQ(context->GetHoverElement(), nullptr);
}

}  // namespace
