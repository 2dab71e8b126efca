/*
 * Tests the engine's registry of contexts and data models, and how bound variables are found by
 * address. Engine initialises before each test and shuts down after it, and LogCapture counts
 * logged problems so each test can check how many of its refused calls were reported. Structs are
 * registered member by member before arrays of them, and a variable is then reached by an address
 * of name and index steps.
 */
#include <gtest/gtest.h>

#include "tests/ui/doc/log_capture.h"
#include "ui/doc/rml.h"

namespace {

struct ModelLine {
  std::string text;
  int keep = 0;
};

struct ModelPanel {
  std::string title;
  bool on = false;
  std::vector<ModelLine> lines;
};

class Engine : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Rml::Initialise()); }
  void TearDown() override { Rml::Shutdown(); }
  LogCapture log;
};

TEST_F(Engine, ContextsAreNamedOnce) {
  Rml::Context* context = Rml::CreateContext("launcher", Rml::Vector2i(854, 480));
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(Rml::GetContext("launcher"), context);
  // A second context with the same name is refused and logs the one problem counted below.
  EXPECT_EQ(Rml::CreateContext("launcher", Rml::Vector2i(1, 1)), nullptr);
  EXPECT_EQ(log.problems, 1);
  EXPECT_TRUE(Rml::RemoveContext("launcher"));
  EXPECT_FALSE(Rml::RemoveContext("launcher"));
  Rml::Shutdown();
  EXPECT_EQ(Rml::CreateContext("late", Rml::Vector2i(1, 1)), nullptr) << "no context before Initialise";
}

// The shapes the launcher binds: structs with scalars and nested lists,
// lists of structs and of strings, each reachable by address.
TEST_F(Engine, BoundVariablesAreReachedByAddress) {
  Rml::Context* context = Rml::CreateContext("launcher", Rml::Vector2i(854, 480));
  Rml::DataModelConstructor constructor = context->CreateDataModel("launcher");
  ASSERT_TRUE(constructor);
  // A second model with the same name is refused.
  EXPECT_FALSE(context->CreateDataModel("launcher"));

  if (auto line = constructor.RegisterStruct<ModelLine>()) {
    line.RegisterMember("text", &ModelLine::text);
    line.RegisterMember("keep", &ModelLine::keep);
  }
  EXPECT_TRUE(constructor.RegisterArray<std::vector<ModelLine>>());
  EXPECT_TRUE(constructor.RegisterArray<std::vector<std::string>>());
  if (auto panel = constructor.RegisterStruct<ModelPanel>()) {
    panel.RegisterMember("title", &ModelPanel::title);
    panel.RegisterMember("on", &ModelPanel::on);
    panel.RegisterMember("lines", &ModelPanel::lines);
  }
  EXPECT_TRUE(constructor.RegisterArray<std::vector<ModelPanel>>());

  std::vector<ModelPanel> panels{{"Korvath", true, {{"installed", 3}, {"v1.2", 0}}}};
  std::vector<std::string> notes{"first", "second"};
  float fraction = 0.25f;
  EXPECT_TRUE(constructor.Bind("panels", &panels));
  EXPECT_TRUE(constructor.Bind("notes", &notes));
  EXPECT_TRUE(constructor.Bind("fraction", &fraction));
  // Binding a name twice is refused; with the duplicate model this gives the two problems counted
  // below.
  EXPECT_FALSE(constructor.Bind("fraction", &fraction));

  Rml::DataModelHandle handle = constructor.GetModelHandle();
  ASSERT_TRUE(handle);
  handle.DirtyAllVariables();
  // After DirtyAllVariables any name reads as dirty, even one never bound.
  EXPECT_TRUE(handle.IsVariableDirty("anything"));
  EXPECT_EQ(log.problems, 2) << log.All();
}

TEST(DataVariables, AddressesWalkStructsAndLists) {
  LogCapture log;
  Rml::DataModel model("m");
  Rml::DataModelConstructor constructor(&model);
  if (auto line = constructor.RegisterStruct<ModelLine>()) {
    line.RegisterMember("text", &ModelLine::text);
    line.RegisterMember("keep", &ModelLine::keep);
  }
  constructor.RegisterArray<std::vector<ModelLine>>();
  std::vector<ModelLine> lines{{"a", 1}, {"b", 2}};
  ASSERT_TRUE(constructor.Bind("lines", &lines));

  // Each address step is a name with -1, or an empty name with a list index; this one walks lines,
  // entry 1, then keep, giving 2 read back as a double.
  Rml::DataVariable keep = model.GetVariable({{"lines", -1}, {"", 1}, {"keep", -1}});
  ASSERT_TRUE(keep);
  Rml::DataValue value;
  ASSERT_TRUE(keep.Get(value));
  EXPECT_EQ(std::get<double>(value), 2.0);
  EXPECT_EQ(model.GetVariable({{"lines", -1}}).Size(), 2);
  EXPECT_FALSE(model.GetVariable({{"lines", -1}, {"", 2}})) << "an index past the end reaches nothing";
  EXPECT_FALSE(model.GetVariable({{"lines", -1}, {"", 0}, {"nope", -1}}));
  EXPECT_FALSE(model.GetVariable({{"missing", -1}}));
  // This refused Bind must be the only problem logged; the lookups above that reach nothing report
  // it only by returning an empty variable.
  EXPECT_FALSE(constructor.Bind("unregistered", &log)) << "a type never registered is refused";
  EXPECT_EQ(log.problems, 1);
}

}  // namespace
