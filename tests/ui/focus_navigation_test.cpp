/*
 * Drives navigate and navigate_words against ModelScreen, a fake FocusScreen whose overrides
 * answer from plain fields and record every press, focus move and log line. The cases fix the
 * behaviour. Directions 1 and -1 step over disabled buttons and wrap, starting from the focus or
 * else from the hovered button. Direction 2 presses the focus or else the hovered button, when
 * that button takes presses. Direction 3 presses one of the given back ids, chosen by main_screen
 * and update_all_state. Any other direction does nothing. navigate_words runs comma-separated
 * words and logs the focus after moves.
 */
#include "ui/focus_navigation.h"

#include "ui/model/ui_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sdlfe::UiButton;

// A screen over the model's buttons; a button's index is its press id plus
// 100, its label its script name when it has no state text. Going back
// presses ids of its own, so that they can only have come from the screen.
constexpr sdlfe::BackPresses back_presses_given{212, 282, 283, 203};

class ModelScreen : public sdlfe::FocusScreen {
public:
    // Each flag becomes a button with index i, label B followed by i and an empty state, so script
    // names stay empty unless a test sets them.
    explicit ModelScreen(std::vector<bool> enabled, bool main = true, int box = 0)
        : main(main), box(box)
    {
        for (std::size_t i = 0; i < enabled.size(); ++i) {
            UiButton button;
            button.index = static_cast<int>(i);
            button.label = "B" + std::to_string(i);
            button.on = enabled[i];
            buttons.push_back(button);
        }
    }

    int button_count() const override { return static_cast<int>(buttons.size()); }
    bool takes_presses(int i) const override { return buttons.at(i).on; }
    int button_id(int i) const override { return 100 + buttons.at(i).index; }
    std::string script_name(int i) const override { return buttons.at(i).state; }
    std::string label(int i) const override { return buttons.at(i).label; }
    bool main_screen() const override { return main; }
    // Returns the box given at construction. In the back cases, box 0 on the main screen leads to
    // 203, 1 and 2 lead to 282, 3 leads to 283, and any box off the main screen leads to 212.
    int update_all_state() const override { return box; }
    sdlfe::BackPresses back_presses() const override { return back_presses_given; }
    void activate(int id) override { pressed.push_back(id); }
    void focus_moved(int index) override { moved.push_back(index); }
    void log(const std::string& line) override { lines.push_back(line); }

    std::vector<UiButton> buttons;
    bool main = true;
    int box = 0;
    std::vector<int> pressed;
    std::vector<int> moved;
    std::vector<std::string> lines;
};

TEST(FocusNavigation, StepsPassOverDisabledButtonsAndWrap)
{
    struct Case {
        const char* name;
        std::vector<bool> enabled;
        int focus;
        int hovered;
        std::vector<int> directions;
        std::vector<int> reached;
    };
    const std::vector<bool> five = {true, false, true, false, true};
    // With the five-button list only 0, 2 and 4 can take focus, so next from no focus reaches 0,
    // then 2 and 4, and wraps to 0. A focus past the end is still accepted: from 7 a step forward
    // lands on 4, and from 12 a step back lands on 0. With nothing enabled, a step goes all the
    // way round and ends where it began, yet it is still reported.
    const Case cases[] = {
        {"next from nothing, wrapping", five, -1, -1, {1, 1, 1, 1}, {0, 2, 4, 0}},
        {"previous from nothing lands on the last", five, -1, -1, {-1, -1, -1}, {4, 2, 0}},
        {"previous from the hovered button", five, -1, 2, {-1}, {0}},
        {"focus wins over hover", five, 4, 0, {1}, {0}},
        {"last enabled is not last", {true, true, false}, -1, -1, {-1}, {1}},
        {"a focus beyond the list comes back", five, 7, -1, {1}, {4}},
        {"a focus far beyond wraps too", five, 12, -1, {-1}, {0}},
        {"nothing enabled: a full turn", {false, false, false}, 1, -1, {1}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelScreen screen(c.enabled);
        screen.focus = c.focus;
        screen.hovered = c.hovered;
        std::vector<int> reached;
        for (int direction : c.directions) {
            sdlfe::navigate(screen, direction);
            reached.push_back(screen.focus);
        }
        EXPECT_EQ(reached, c.reached);
        // focus_moved is called once per step with the new focus, even when the focus ends where
        // it started.
        EXPECT_EQ(screen.moved, c.reached) << "every move refreshes and sounds";
        EXPECT_TRUE(screen.pressed.empty());
    }
}

TEST(FocusNavigation, NoButtonsNoMove)
{
    ModelScreen screen({});
    for (int direction : {1, -1}) {
        sdlfe::navigate(screen, direction);
        EXPECT_EQ(screen.focus, -1);
    }
    EXPECT_TRUE(screen.moved.empty()) << "no sound on an empty screen";
    // A press with no focus and no hover on an empty screen must not reach activate.
    sdlfe::navigate(screen, 2);
    EXPECT_TRUE(screen.pressed.empty());
}

TEST(FocusNavigation, PressAndBack)
{
    struct Case {
        const char* name;
        bool main;
        int box;
        int focus;
        int hovered;
        int direction;
        std::vector<int> pressed;
    };
    const Case cases[] = {
        {"press the focus", true, 0, 2, 0, 2, {102}},
        {"press the hovered button", true, 0, -1, 0, 2, {100}},
        {"press nothing", true, 0, -1, -1, 2, {}},
        {"a disabled button takes no press", true, 0, 1, -1, 2, {}},
        {"a focus beyond the list is never pressed", true, 0, 5, -1, 2, {}},
        {"back on another screen", false, 3, -1, -1, 3, {212}},
        {"back on another screen, no box", false, 0, 2, -1, 3, {212}},
        {"back with the box done", true, 3, -1, -1, 3, {283}},
        {"back with the box asking", true, 1, -1, -1, 3, {282}},
        {"back with the box updating", true, 2, -1, -1, 3, {282}},
        {"back on the main screen quits", true, 0, -1, -1, 3, {203}},
        {"back on the main screen with a focus quits", true, 0, 2, 0, 3, {203}},
        {"an unknown direction", true, 0, 0, 0, 7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelScreen screen({true, false, true}, c.main, c.box);
        screen.focus = c.focus;
        screen.hovered = c.hovered;
        sdlfe::navigate(screen, c.direction);
        EXPECT_EQ(screen.pressed, c.pressed);
        // Press and back only call activate; the focus field is left as it was.
        EXPECT_EQ(screen.focus, c.focus) << "pressing moves no focus";
        EXPECT_TRUE(screen.moved.empty());
    }
}

TEST(FocusNavigation, ScriptedWords)
{
    struct Case {
        const char* words;
        std::vector<int> pressed;
        std::vector<std::string> lines;
    };
    // Words match exactly: Next and a word with a leading space are unknown, and an unknown or
    // empty word logs the current focus again without moving it. press logs nothing, back neither
    // presses nor logs, and an entirely empty string does nothing. Button 2's log line shows its
    // state text play rather than its label.
    const Case cases[] = {
        {"next,next,press", {102}, {"kv3: launcher: focus B0\n", "kv3: launcher: focus play\n"}},
        {"next,Next", {}, {"kv3: launcher: focus B0\n", "kv3: launcher: focus B0\n"}},
        {"next, next", {}, {"kv3: launcher: focus B0\n", "kv3: launcher: focus B0\n"}},
        {"prev,back", {}, {"kv3: launcher: focus B4\n"}},
        {"back,next,press", {100}, {"kv3: launcher: focus B0\n"}},
        {"back,back", {}, {}},
        {"", {}, {}},
        {"next,", {}, {"kv3: launcher: focus B0\n", "kv3: launcher: focus B0\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        ModelScreen screen({true, false, true, false, true});
        screen.buttons[2].state = "play";
        sdlfe::navigate_words(screen, c.words);
        EXPECT_EQ(screen.pressed, c.pressed);
        EXPECT_EQ(screen.lines, c.lines);
    }
    ModelScreen screen({true});
    // A null pointer is accepted and treated like no words.
    sdlfe::navigate_words(screen, nullptr);
    EXPECT_TRUE(screen.lines.empty());
}

TEST(FocusNavigation, WordsAreCutAtEveryComma)
{
    // No trimming is done, and empty pieces, including the one after a trailing comma, are kept.
    EXPECT_EQ(sdlfe::nav_words(""), std::vector<std::string>{""});
    EXPECT_EQ(sdlfe::nav_words("next,,prev,"), (std::vector<std::string>{"next", "", "prev", ""}));
    EXPECT_EQ(sdlfe::nav_words(" next"), std::vector<std::string>{" next"});
}

} // namespace
