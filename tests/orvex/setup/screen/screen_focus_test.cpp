// Keyboard and gamepad focus on the setup window's buttons: moves from no
// focus, from the hover and past disabled buttons, presses, the back step
// by state, and the ORVEX_SETUP_NAV steps.
#include "orvex/setup/screen/screen.h"

#include "orvex/setup/words/source_words.h"
#include "tests/orvex/setup/screen_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using orvex::sdl::ButtonId;
using orvex::sdl::ButtonStyle;
using orvex::sdl::Screen;
using State = orvex::sdl::Screen::State;

// One run of focus steps on a row of buttons: the state, which buttons are enabled, the starting
// focus and hover, the steps, and the focus and log expected after them. The steps are 1 for next,
// -1 for previous, 2 for press and 3 for back; any other value does nothing.
struct FocusCase {
    const char* name;
    State state;
    std::vector<bool> enabled;  // buttons A, B, C... with ids 13, 14, 15...
    int focus_index;
    int hover_index;
    std::vector<int> steps;
    int focus_after;
    // "{pick}" stands for the game's pick words.
    std::vector<std::string> log;
    bool finished = false;
};

class ScreenFocus : public setup_screen_test::ScreenTest {};

TEST_F(ScreenFocus, StepsMoveThePressOrGoBack)
{
    // A move starts from the focus, else the hover, else from outside the list, and wraps at both
    // ends; a focus past the list counts as none. For example, with no focus and the hover on B,
    // next lands on C. A move passes over disabled buttons, but when all are disabled it ends on
    // the last one tried and still logs it. A press acts on the focus, else the hover, and lays
    // the new screen out, which leaves no focus.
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
        // PICK A FILE (14) and USE THIS (13) lay their screens out anew.
        {"press the focused button", State::files, {true, true, true}, 1, -1, {2}, -1,
         {"screen files: PICK A FILE, PICK A FOLDER, SEARCH AGAIN, QUIT", "header SAMPLE QUEST",
          "status Pick it: {pick}."}},
        {"press the hovered button", State::files, {true, true, true}, -1, 0, {2}, -1,
         {"work: LOOKING AT YOUR GAME", "screen work: CANCEL", "header SAMPLE QUEST", "status (none)"}},
        {"a disabled press does nothing", State::files, {true, false}, 1, -1, {2}, 1, {}},
        {"a press with nothing focused does nothing", State::files, {true, true}, -1, -1, {2}, -1, {}},
        // A job is given to the work screen: CANCEL asks it to stop.
        {"back while working is CANCEL", State::work, {true}, -1, -1, {3}, -1, {}},
        {"back while asking is CANCEL", State::asking, {true}, -1, -1, {3}, -1,
         {"screen files: PICK A FILE, PICK A FOLDER, SEARCH AGAIN, QUIT", "header SAMPLE QUEST",
          "status No copy of Sample Quest was found on this computer."}},
        {"back on the files screen leaves", State::files, {true}, -1, -1, {3}, -1, {}, true},
        {"back on the confirm screen leaves", State::confirm, {true}, -1, -1, {3}, -1,
         {"screen files: PICK A FILE, PICK A FOLDER, SEARCH AGAIN, QUIT", "header SAMPLE QUEST", "status (none)"}},
        {"back on the needs screen leaves", State::needs, {true}, -1, -1, {3}, -1, {}, true},
        {"other steps do nothing", State::files, {true, true}, 0, -1, {0, 4, -2, 7}, 0, {}},
    };
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.name);
        Screen& s = make_screen();
        s.state = c.state;
        for (std::size_t i = 0; i < c.enabled.size(); ++i) {
            // The buttons share one rectangle, since only their order and enabled flags count for
            // focus moves. Ids start at 13, so A is USE THIS and B is PICK A FILE.
            s.add_button(static_cast<ButtonId>(13 + i), 10, 10, 100, 30, std::string(1, static_cast<char>('A' + i)),
                         ButtonStyle::plain, {}, c.enabled[i]);
        }
        s.focus_index = c.focus_index;
        s.hover_index = c.hover_index;
        // On the work screen the back step is CANCEL, which needs a job whose cancel flag it can
        // set.
        if (c.state == State::work) {
            s.work = std::make_unique<orvex::sdl::Work>();
        }
        for (const int step : c.steps) {
            s.focus(step);
        }
        EXPECT_EQ(s.focus_index, c.focus_after);
        std::vector<std::string> log;
        for (std::string line : c.log) {
            // "{pick}" is six characters long and is replaced by the game's pick words, so the
            // expected status matches what the screen writes.
            if (const std::size_t at = line.find("{pick}"); at != std::string::npos) {
                line.replace(at, 6, orvex::sdl::detail::pick_text(game));
            }
            log.push_back(line);
        }
        EXPECT_EQ(lines, log);
        EXPECT_EQ(s.finished, c.finished);
        // CANCEL only asks the job to stop and logs nothing, so its flag is the thing to check.
        if (s.work && c.state == State::work) {
            EXPECT_TRUE(s.work->cancel.load());
        }
    }
}

TEST_F(ScreenFocus, NavStepsAreFollowedUntilTheRunIsFinished)
{
    Screen& s = make_screen();
    // Laying out first gives the files screen's buttons for the nav words to move over. Clearing
    // the log keeps only what the steps add.
    s.lay_out();
    lines.clear();
    // Empty and unknown words are passed over without a line. next, next and prev go to PICK A
    // FILE, PICK A FOLDER and back, and press opens the picker for a file.
    s.follow_nav("next,,bogus,next,prev,press");
    EXPECT_EQ(lines, (std::vector<std::string>{"focus PICK A FILE", "focus PICK A FOLDER", "focus PICK A FILE",
                                               "screen files: PICK A FILE, PICK A FOLDER, SEARCH AGAIN, QUIT",
                                               "header SAMPLE QUEST",
                                               "status Pick it: " + orvex::sdl::detail::pick_text(game) + "."}));
    EXPECT_TRUE(s.pick_pending);

    lines.clear();
    // Once finished is set, no further nav word moves or presses anything.
    s.finished = true;
    s.follow_nav("next,press");
    EXPECT_TRUE(lines.empty());
}

} // namespace
