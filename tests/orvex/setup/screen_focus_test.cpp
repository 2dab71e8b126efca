// Keyboard and gamepad focus on the setup window's buttons: moves from no
// focus, from the hover and past disabled buttons, presses, the back step
// by state, and the ORVEX_SETUP_NAV steps.
#include "orvex/setup/screen.h"

#include "tests/orvex/setup/screen_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orvex::sdl::ButtonId;
using orvex::sdl::ButtonStyle;
using orvex::sdl::Screen;
using State = orvex::sdl::Screen::State;

// Steps are passed to focus: 1 next, -1 previous, 2 press, 3 back; the last case shows that other
// values do nothing. For focus and hover, -1 means none.
struct FocusCase {
    const char* name;
    State state;
    std::vector<bool> enabled;  // buttons A, B, C... with ids 13, 14, 15...
    int focus_index;
    int hover_index;
    std::vector<int> steps;
    int focus_after;
    std::vector<std::string> log;
};

class ScreenFocus : public setup_screen_test::ScreenTest {};

TEST_F(ScreenFocus, StepsMoveThePressOrGoBack)
{
    // When every button is disabled, a move tries each button in turn and stays on the last one
    // tried. From no focus, next ends on C and previous ends on A, and the focus is still logged.
    const FocusCase cases[] = {
        {"no buttons", State::files, {}, -1, -1, {1, -1, 2, 3}, -1, {}},
        {"no focus or hover: next is the first", State::files, {true, true, true}, -1, -1, {1}, 0, {"focus A"}},
        {"no focus or hover: previous is the last", State::files, {true, true, true}, -1, -1, {-1}, 2, {"focus C"}},
        {"the hover is where a move starts", State::files, {true, true, true}, -1, 1, {1}, 2, {"focus C"}},
        {"the focus goes before the hover", State::files, {true, true, true}, 0, 2, {1}, 1, {"focus B"}},
        {"next wraps around", State::files, {true, true, true}, 2, -1, {1}, 0, {"focus A"}},
        {"previous wraps around", State::files, {true, true, true}, 0, -1, {-1}, 2, {"focus C"}},
        {"a disabled button is passed over", State::files, {true, false, true}, 0, -1, {1, -1}, 0,
         {"focus C", "focus A"}},
        {"all disabled: next still moves and logs", State::files, {false, false, false}, -1, -1, {1}, 2, {"focus C"}},
        {"all disabled: previous ends where it tried last", State::files, {false, false, false}, -1, -1, {-1}, 0,
         {"focus A"}},
        {"a focus past the list counts as none", State::files, {true, true, true}, 5, -1, {1}, 0, {"focus A"}},
        {"press the focused button", State::files, {true, true, true}, 1, -1, {2}, 1, {"activate 14"}},
        {"press the hovered button", State::files, {true, true, true}, -1, 0, {2}, -1, {"activate 13"}},
        {"a disabled press does nothing", State::files, {true, false}, 1, -1, {2}, 1, {}},
        {"a press with nothing focused does nothing", State::files, {true, true}, -1, -1, {2}, -1, {}},
        {"back while working is CANCEL", State::work, {true}, -1, -1, {3}, -1, {"activate 31"}},
        {"back while asking is CANCEL", State::asking, {true}, -1, -1, {3}, -1, {"activate 31"}},
        {"back on the files screen leaves", State::files, {true}, -1, -1, {3}, -1, {"activate 12"}},
        {"back on the confirm screen leaves", State::confirm, {true}, -1, -1, {3}, -1, {"activate 12"}},
        {"back on the needs screen leaves", State::needs, {true}, -1, -1, {3}, -1, {"activate 12"}},
        {"other steps do nothing", State::files, {true, true}, 0, -1, {0, 4, -2, 7}, 0, {}},
    };
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.name);
        Screen& s = make_screen();
        s.state = c.state;
        for (std::size_t i = 0; i < c.enabled.size(); ++i) {
            // All buttons share one rectangle, so only their list order and hover_index decide
            // where a move starts. The one-letter labels give short log lines such as "focus A".
            s.add_button(static_cast<ButtonId>(13 + i), 10, 10, 100, 30, std::string(1, static_cast<char>('A' + i)),
                         ButtonStyle::plain, {}, c.enabled[i]);
        }
        // Set after the buttons are added, and written directly, so that out-of-range values such
        // as 5 can be tested.
        s.focus_index = c.focus_index;
        s.hover_index = c.hover_index;
        for (const int step : c.steps) {
            s.focus(step);
        }
        EXPECT_EQ(s.focus_index, c.focus_after);
        EXPECT_EQ(lines, c.log);
    }
}

TEST_F(ScreenFocus, NavStepsAreFollowedUntilTheRunIsFinished)
{
    Screen& s = make_screen();
    s.lay_out();
    // Drops the lines that lay_out logged, so only the steps' own lines are compared.
    lines.clear();
    // The empty and unknown steps are skipped. Next focuses PICK A FILE, next PICK A FOLDER, prev
    // returns to PICK A FILE, and press activates it as id 14.
    s.follow_nav("next,,bogus,next,prev,press");
    EXPECT_EQ(lines, (std::vector<std::string>{"focus PICK A FILE", "focus PICK A FOLDER", "focus PICK A FILE",
                                               "activate 14"}));

    lines.clear();
    // Once the run is finished, follow_nav takes no step at all, so nothing is logged.
    s.finished = true;
    s.follow_nav("next,press");
    EXPECT_TRUE(lines.empty());
}

} // namespace
