/*
 * Tests the value semantics of UiModel and UiLines: their defaults, copies and equality. UiModel
 * equality covers every field, down to each button field, button order within a group and the
 * presence of an empty group, while the order in which groups were added does not count. UiLines
 * copies share one list until one of them is written through, which the test sees by comparing
 * element addresses.
 */
#include "ui/model/ui_model.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using sdlfe::UiButton;
using sdlfe::UiLine;
using sdlfe::UiLines;
using sdlfe::UiModel;
using sdlfe::UiPanel;

// Builds a model with a screen, one line, one panel holding one line, and two button groups, so
// every case below has something to change.
UiModel sample()
{
    UiModel model;
    model.screen = "main";
    model.fraction = 0.25f;
    model.lines = {{"Installed", "good", 3}};
    model.panels = {{"badge_kv3.png", "Korvath 3", "kv3", "Games", true, {{"v1.2", "", 0}}}};
    model.button_groups["kv3"] = {{0, "PLAY", "", "plate", true, 0, ""}, {1, "UPDATE", "v1.3", "tick", false, 2, "new"}};
    model.button_groups["top"] = {{2, "QUIT", "", "", true, 0, ""}};
    return model;
}

TEST(UiModel, DefaultsAreEmptyTextsAndTheNotesNumbers)
{
    const UiModel model;
    EXPECT_TRUE(model.screen.empty());
    EXPECT_TRUE(model.empty.empty());
    EXPECT_TRUE(model.panels.empty());
    EXPECT_TRUE(model.button_groups.empty());
    EXPECT_EQ(model.fraction, 0.0f);
    EXPECT_EQ(model.notes_size, 14);
    EXPECT_EQ(model.notes_width, 470);
    EXPECT_EQ(model.notes_gap, 14);
    EXPECT_EQ(model.notes_line, 20);
}

TEST(UiModel, CopyComparesEqual)
{
    const UiModel model = sample();
    const UiModel copy = model;
    EXPECT_EQ(copy, model);
}

TEST(UiModel, AnySingleChangeMakesTheModelDiffer)
{
    struct Case {
        const char* what;
        // A lambda without captures converts to this function pointer; each case applies one edit
        // to a fresh copy of the base.
        void (*change)(UiModel&);
    };
    const Case cases[] = {
        {"empty text", [](UiModel& m) { m.empty = "No games"; }},
        {"fraction", [](UiModel& m) { m.fraction = 0.2500001f; }},
        {"notes number", [](UiModel& m) { m.notes_line = 21; }},
        {"line keep", [](UiModel& m) { m.lines[0].keep = 4; }},
        {"panel flag", [](UiModel& m) { m.panels[0].on = false; }},
        {"panel line", [](UiModel& m) { m.panels[0].lines[0].kind = "bad"; }},
        {"item added", [](UiModel& m) { m.items.push_back({}); }},
        {"note added", [](UiModel& m) { m.notes.push_back(""); }},
        {"page note", [](UiModel& m) { m.page_notes.push_back({}); }},
        {"row added", [](UiModel& m) { m.rows.push_back({}); }},
        {"button order in a group", [](UiModel& m) {
             auto& group = m.button_groups["kv3"];
             std::swap(group[0], group[1]);
         }},
        {"button state", [](UiModel& m) { m.button_groups["kv3"][1].state = "old"; }},
        {"button sub keep", [](UiModel& m) { m.button_groups["kv3"][1].sub_keep = 3; }},
        {"button off", [](UiModel& m) { m.button_groups["top"][0].on = false; }},
        {"empty group added", [](UiModel& m) { m.button_groups["more"]; }},
    };
    const UiModel base = sample();
    for (const Case& c : cases) {
        UiModel changed = base;
        c.change(changed);
        // Both == and != are checked, so the two operators can't disagree.
        EXPECT_FALSE(changed == base) << c.what;
        EXPECT_NE(changed, base) << c.what;
    }
}

TEST(UiModel, GroupsAddedInAnotherOrderCompareEqual)
{
    const UiModel first = sample();
    UiModel second = first;
    // Rebuilds the groups in the reverse insertion order; equality must not depend on that order.
    second.button_groups.clear();
    second.button_groups["top"] = first.button_groups.at("top");
    second.button_groups["kv3"] = first.button_groups.at("kv3");
    EXPECT_EQ(second, first);
}

// Copies share the lines, so a copy and a comparison cost no look at them;
// changing a copy leaves the others as they were.
TEST(UiLines, CopiesShareTheLinesUntilOneIsChanged)
{
    const UiLines lines(std::vector<UiLine>{{"one", "text", 0}, {"two", "item", 0}});
    UiLines copy = lines;
    // The const subscript reads without taking a list of its own; the non-const subscript below is
    // what gives copy its own list.
    EXPECT_EQ(&std::as_const(copy)[0], &lines[0]) << "shared";
    EXPECT_EQ(copy, lines);

    copy[1].text = "changed";
    EXPECT_NE(&std::as_const(copy)[0], &lines[0]) << "a list of its own";
    EXPECT_EQ(lines[1].text, "two");
    EXPECT_NE(copy, lines);
    EXPECT_EQ(copy, (std::vector<UiLine>{{"one", "text", 0}, {"changed", "item", 0}}));

    UiLines grown = lines;
    // push_back also gives the copy a list of its own, so lines stays at two entries.
    grown.push_back({"three", "text", 0});
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(grown.size(), 3u);

    // Lists made apart with the same lines compare equal; empty ones too.
    EXPECT_EQ(UiLines(std::vector<UiLine>{{"one", "text", 0}, {"two", "item", 0}}), lines);
    // A default-built list equals one built from an empty vector.
    EXPECT_EQ(UiLines(), UiLines(std::vector<UiLine>{}));
    EXPECT_TRUE(UiLines().empty());
}

} // namespace
