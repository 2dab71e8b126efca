/*
 * Tests data bindings between a document and the model "m": text, data-if, data-visible,
 * data-attr, data-class, data-style and data-for must show the bound variables on load and follow
 * them after they change. The fixture binds its own fields, so a test changes a field directly,
 * marks it with DirtyVariable or DirtyAllVariables, and calls context->Update to push the change
 * out. Without the dirty mark the page keeps its old output. Further tests check that list copies
 * are reused, that bad bindings are logged once and skipped, and that an idle frame runs no
 * layout.
 */
#include "ui/doc/data_binding.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/ui/doc/log_capture.h"
#include "ui/doc/data_model.h"
#include "ui/doc/doc_fixture.h"

namespace {

struct Line {
  std::string text;
};

struct Panel {
  std::string title;
  std::vector<Line> lines;
};

class BindingTest : public DocFixture {
 protected:
  void SetUp() override {
    DocFixture::SetUp();
    // The model is created in SetUp, so it exists before any test loads a document naming
    // data-model='m'.
    constructor = context->CreateDataModel("m");
    ASSERT_TRUE(constructor);
    // Line is registered before Panel and before the array of Line, because Panel's member lines
    // is a vector of Line; members are added only when the returned handle tests true.
    if (auto line = constructor.RegisterStruct<Line>()) line.RegisterMember("text", &Line::text);
    constructor.RegisterArray<std::vector<Line>>();
    if (auto panel = constructor.RegisterStruct<Panel>()) {
      panel.RegisterMember("title", &Panel::title);
      panel.RegisterMember("lines", &Panel::lines);
    }
    constructor.RegisterArray<std::vector<Panel>>();
    constructor.RegisterArray<std::vector<std::string>>();
    // Bind is given the addresses of the fixture's own fields, so tests change these fields and
    // then mark them dirty to reach the page.
    constructor.Bind("count", &count);
    constructor.Bind("name", &name);
    constructor.Bind("on", &on);
    constructor.Bind("panels", &panels);
    constructor.Bind("notes", &notes);
    // The handle is what the tests use to mark variables dirty between updates.
    handle = constructor.GetModelHandle();
  }

  // The copies a data-for made: the visible elements matching a selector.
  std::vector<doc::Element*> Shown(doc::Element* root, const std::string& selector) {
    doc::ElementList all, shown;
    // Only elements for which IsVisible(true) holds are kept, in the order QuerySelectorAll
    // returns them.
    root->QuerySelectorAll(all, selector);
    for (doc::Element* e : all)
      if (e->IsVisible(true)) shown.push_back(e);
    return shown;
  }

  // A missing element reads as "(none)", so a failed lookup shows in the expectation message
  // instead of dereferencing null.
  static std::string Text(doc::Element* e) { return e ? e->GetInnerRML() : "(none)"; }

  LogCapture log;
  doc::DataModelConstructor constructor;
  doc::DataModelHandle handle;
  int count = 3;
  std::string name = "Korvath";
  bool on = true;
  std::vector<Panel> panels;
  std::vector<std::string> notes{"a", "b"};
};

TEST_F(BindingTest, EachKindFollowsItsVariables) {
  ASSERT_NE(Load(".base { width: 50px; }",
                 "<div data-model='m'>"
                 "<p id='text'>Hello {{ name }}, {{ count + 1 }} left</p>"
                 "<div id='if' data-if='count &gt; 2'>x</div>"
                 "<div id='visible' data-visible='on'>x</div>"
                 "<div id='attr' data-attr-title=\"'t-' + count\">x</div>"
                 "<div id='class' class='base' data-class-hot='on' data-class-cold='!on'>x</div>"
                 "<div id='style' data-style-width=\"count * 10 + 'px'\">x</div>"
                 "<p id='note'>{{ notes[1] }}</p>"
                 "</div>"),
            nullptr);
  // Each case names an element, how to read its bound output, and its value before and after the
  // change: with count 3 the text shows 3 + 1 = 4, the width 3 * 10 = 30 px and the title t-3;
  // after count 1 they become 2, 10 px and t-1.
  const struct {
    const char* id;
    std::function<std::string(doc::Element*)> read;
    const char* before;
    const char* after;
  } cases[] = {
      {"text", Text, "Hello Korvath, 4 left", "Hello Zed, 2 left"},
      {"if", [](doc::Element* e) { return e->IsVisible() ? "shown" : "gone"; }, "shown", "gone"},
      {"visible", [](doc::Element* e) { return e->GetComputedValues().visibility() == doc::Style::Visibility::Hidden ? "hidden" : "visible"; },
       "visible", "hidden"},
      {"attr", [](doc::Element* e) { return e->GetAttribute<std::string>("title", "-"); }, "t-3", "t-1"},
      {"class", [](doc::Element* e) { return e->GetClassNames(); }, "base hot", "base cold"},
      {"style", [](doc::Element* e) { return std::to_string(static_cast<int>(e->GetBox().GetSize().x)); }, "30", "10"},
      {"note", Text, "b", "y"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(Get(c.id)), c.before) << c.id;

  // All four variables change before one DirtyAllVariables, so a single Update must carry every
  // binding to its new value, including notes[1] inside a list bound as a whole.
  count = 1;
  name = "Zed";
  on = false;
  notes[1] = "y";
  handle.DirtyAllVariables();
  context->Update();
  for (const auto& c : cases) EXPECT_EQ(c.read(Get(c.id)), c.after) << c.id;
  EXPECT_EQ(Get("attr")->GetClassNames(), "") << "no class where none was asked for";
  // LogCapture counts logged problems; none of these bindings may log one.
  EXPECT_EQ(log.problems, 0) << log.All();
}

TEST_F(BindingTest, OnlyDirtyVariablesRunTheirBindingsAgain) {
  ASSERT_NE(Load("", "<div data-model='m'><p id='name'>{{ name }}</p><p id='count'>{{ count }}</p></div>"), nullptr);
  // The fields change but stay clean, so the first Update must keep the loaded text; each later
  // DirtyVariable refreshes only the bindings that read that variable.
  name = "Zed";
  count = 9;
  context->Update();
  EXPECT_EQ(Text(Get("name")), "Korvath") << "nothing is dirty";
  EXPECT_EQ(Text(Get("count")), "3");
  handle.DirtyVariable("count");
  context->Update();
  EXPECT_EQ(Text(Get("name")), "Korvath") << "its variable is still clean";
  EXPECT_EQ(Text(Get("count")), "9");
  handle.DirtyVariable("name");
  context->Update();
  EXPECT_EQ(Text(Get("name")), "Zed");
}

TEST_F(BindingTest, ListCopiesAreReusedAndKeepWhatTheProgramSet) {
  // Two panels, with two lines and one line, give the nested indices i for the panel and j for the
  // line.
  panels = {{"one", {{"1a"}, {"1b"}}}, {"two", {{"2a"}}}};
  ASSERT_NE(Load("",
                 "<div id='panels' data-model='m'>"
                 "<div class='panel' data-for='panel, i : panels' data-attr-n='i'>"
                 "<p class='title'>{{ i }}:{{ panel.title }}</p>"
                 "<span class='line' data-for='line, j : panel.lines'>{{ i }}.{{ j }}={{ line.text }}</span>"
                 "</div></div>"),
            nullptr);
  doc::Element* root = Get("panels");
  // describe writes one bracket per visible panel copy: its n attribute from data-attr-n='i', its
  // title text, then each visible line copy; [0 0:one 0.0=1a 0.1=1b] is panel 0 with its two
  // lines.
  const auto describe = [&]() {
    std::string out;
    for (doc::Element* panel : Shown(root, ".panel")) {
      out += "[" + panel->GetAttribute<std::string>("n", "?") + " " + Text(panel->QuerySelector(".title"));
      for (doc::Element* line : Shown(panel, ".line")) out += " " + Text(line);
      out += "]";
    }
    return out;
  };
  EXPECT_EQ(describe(), "[0 0:one 0.0=1a 0.1=1b][1 1:two 1.0=2a]");

  // These first copies get a class, an attribute and a marked line that no binding sets; a copy
  // rebuilt instead of reused would lose them.
  std::vector<doc::Element*> first = Shown(root, ".panel");
  ASSERT_EQ(first.size(), 2u);
  first[0]->SetClass("hot", true);
  first[1]->SetAttribute("picked", "yes");
  doc::Element* first_line = Shown(first[0], ".line")[0];
  first_line->SetClass("marked", true);

  // kept is how many leading panel copies must still be the original elements: growing and
  // renaming keep both, shrinking to one keeps the first, and clearing or replacing the list keeps
  // none.
  const struct {
    const char* step;
    std::function<void()> change;
    const char* expected;
    size_t kept;  // copies that must be the very elements from the start
  } steps[] = {
      {"grow", [&] { panels.push_back({"three", {}}); panels[0].lines.push_back({"1c"}); },
       "[0 0:one 0.0=1a 0.1=1b 0.2=1c][1 1:two 1.0=2a][2 2:three]", 2},
      {"rename", [&] { panels[1].title = "TWO"; }, "[0 0:one 0.0=1a 0.1=1b 0.2=1c][1 1:TWO 1.0=2a][2 2:three]", 2},
      {"shrink", [&] { panels.resize(1); panels[0].lines.resize(1); }, "[0 0:one 0.0=1a]", 1},
      {"empty", [&] { panels.clear(); }, "", 0},
      {"again", [&] { panels = {{"new", {{"n"}}}}; }, "[0 0:new 0.0=n]", 0},
  };
  for (const auto& s : steps) {
    s.change();
    // Only panels is dirtied; the nested panel.lines bindings read through it, so the same mark
    // must refresh them, as the grow step's added 1c line shows.
    handle.DirtyVariable("panels");
    context->Update();
    EXPECT_EQ(describe(), s.expected) << s.step;
    std::vector<doc::Element*> now = Shown(root, ".panel");
    for (size_t k = 0; k < s.kept; ++k) {
      // Stops the step before now[k] is read past the end.
      ASSERT_LT(k, now.size()) << s.step;
      EXPECT_EQ(now[k], first[k]) << s.step << ": copy " << k << " was made again";
    }
    // Whenever panel 0 is kept, its class, its first line copy and that line's class must all
    // survive the step.
    if (s.kept >= 1) {
      EXPECT_TRUE(now[0]->IsClassSet("hot")) << s.step;
      EXPECT_EQ(Shown(now[0], ".line")[0], first_line) << s.step;
      EXPECT_TRUE(first_line->IsClassSet("marked")) << s.step;
    }
    if (s.kept >= 2) {
      EXPECT_EQ(now[1]->GetAttribute<std::string>("picked", ""), "yes") << s.step;
    }
  }
  EXPECT_EQ(log.problems, 0) << log.All();
}

TEST_F(BindingTest, ListOfWordsAndCopiesLaidOutInOrder) {
  // Each note copy is a block 10 px tall, placed between two paragraphs.
  ASSERT_NE(Load(".note { display: block; height: 10px; }",
                 "<div data-model='m'><p id='before'>x</p><span class='note' data-for='note : notes'>{{ note }}</span>"
                 "<p id='after'>y</p></div>"),
            nullptr);
  std::vector<doc::Element*> shown = Shown(document, ".note");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(Text(shown[0]), "a");
  EXPECT_EQ(Text(shown[1]), "b");
  // The after paragraph starts below before's single 24 px line plus two 10 px note copies: 24 +
  // 10 + 10 = 44.
  EXPECT_EQ(BorderBox("after").p0.y, 24 + 10 + 10) << "the copies sit where the template stood";
}

TEST_F(BindingTest, BadBindingsAreLoggedOnceAndSkipped) {
  // One panel with no lines, so panels[0] exists but has no colour member.
  panels = {{"one", {}}};
  ASSERT_NE(Load("",
                 "<div data-model='m'>"
                 "<p id='missing'>[{{ nothing }}]</p>"
                 "<p id='past'>[{{ notes[5] }}]</p>"
                 "<p id='member'>[{{ panels[0].colour }}]</p>"
                 "<p id='syntax' data-attr-x='count +'>[{{ count ) }}]</p>"
                 "<div id='bad-for' data-for='this is wrong'>kept</div>"
                 "<div class='not-list' data-for='x : count'>{{ x }}</div>"
                 "<p id='fine' data-class-ok='count == 3'>{{ name }}</p>"
                 "</div>"
                 "<div data-model='absent'><p id='unbound'>{{ name }}</p></div>"),
            nullptr);
  // A path that reaches nothing renders as empty text between the brackets; the load itself still
  // succeeds.
  EXPECT_EQ(Text(Get("missing")), "[]");
  EXPECT_EQ(Text(Get("past")), "[]");
  EXPECT_EQ(Text(Get("member")), "[]");
  EXPECT_EQ(Text(Get("syntax")), "[]");
  // The attribute expression that does not parse leaves no x attribute at all.
  EXPECT_FALSE(Get("syntax")->HasAttribute("x"));
  EXPECT_EQ(Text(Get("bad-for")), "kept") << "a data-for that does not parse leaves the element as it is";
  EXPECT_EQ(Text(Get("fine")), "Korvath");
  EXPECT_TRUE(Get("fine")->IsClassSet("ok"));
  EXPECT_EQ(Text(Get("unbound")), "{{ name }}") << "no model, no binding";
  const std::string all = log.All();
  // Each failure must be logged with something to find it by: the path, the bad text, or the
  // missing model's name.
  for (const char* needle : {"'nothing'", "'notes[5]'", "'panels[0].colour'", "count +", "this is wrong",
                             "'count' is not a list", "'absent'"})
    EXPECT_NE(all.find(needle), std::string::npos) << needle << " in\n" << all;
  // The count so far, so later updates can be shown to add none.
  const int problems = log.problems;

  // Failing again is not news; the rest keeps following the model.
  name = "Zed";
  // Dirtying everything runs the failing bindings again over two updates; none may log a second
  // time.
  handle.DirtyAllVariables();
  context->Update();
  context->Update();
  EXPECT_EQ(log.problems, problems) << log.All();
  EXPECT_EQ(Text(Get("fine")), "Zed");

  // A list that grows to reach the index mends the binding.
  notes.resize(6, "late");
  handle.DirtyVariable("notes");
  context->Update();
  EXPECT_EQ(Text(Get("past")), "[late]");
}

TEST_F(BindingTest, AnIdleFrameRunsNoBindingAndNoLayout) {
  panels = {{"one", {{"1a"}}}};
  ASSERT_NE(Load("#box:hover { color: red; }",
                 "<div id='box' data-model='m'><p>{{ name }}</p>"
                 "<div data-for='panel : panels'>{{ panel.title }}<span data-for='l : panel.lines'>{{ l.text }}</span></div>"
                 "</div>"),
            nullptr);
  // Moving the pointer over #box sets :hover and changes its colour; the Update after it lets that
  // settle before the baseline is taken.
  context->ProcessMouseMove(5, 5, 0);
  context->Update();
  const int settled = LayoutCount();
  // Three more frames with nothing changed must add no layout.
  for (int i = 0; i < 3; ++i) context->Update();
  EXPECT_EQ(LayoutCount(), settled) << "model unchanged, pointer still";

  handle.DirtyAllVariables();
  context->Update();
  EXPECT_EQ(LayoutCount(), settled) << "dirty but equal values change nothing";

  // A longer name changes the text size, so it needs exactly one layout; the next frame must not
  // repeat it.
  name = "A much longer name than before";
  handle.DirtyVariable("name");
  context->Update();
  EXPECT_EQ(LayoutCount(), settled + 1);
  context->Update();
  EXPECT_EQ(LayoutCount(), settled + 1);
}

}  // namespace
