#ifndef UI_FOCUS_NAVIGATION_H
#define UI_FOCUS_NAVIGATION_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdlfe {

// Directions of a navigation step.
enum NavDirection : int {
    nav_none = 0,
    nav_next = 1,
    nav_prev = -1,
    nav_press = 2,
    nav_back = 3,
};

// The presses that going back makes, as the caller's dispatcher numbers
// them: this layer has no ids of its own.
struct BackPresses {
    int back = 0;       // any screen but the main one
    int close_box = 0;  // the main screen's UPDATE ALL box while it asks or runs
    int box_done = 0;   // the same box once it is done
    int quit = 0;       // the main screen with no box, from a key or a button
};

// What a navigation step reads from the screen and what it drives. The
// launcher answers from its button list; the buttons are in screen order.
class FocusScreen {
public:
    virtual ~FocusScreen() = default;

    virtual int button_count() const = 0;
    virtual bool takes_presses(int index) const = 0;
    virtual int button_id(int index) const = 0;
    // The button's script name, or empty to use its label.
    virtual std::string script_name(int index) const = 0;
    virtual std::string label(int index) const = 0;
    virtual bool main_screen() const = 0;
    // The UPDATE ALL box: 0 idle, 1 and 2 open, 3 done.
    virtual int update_all_state() const = 0;
    // The ids that going back presses.
    virtual BackPresses back_presses() const = 0;
    // The one dispatcher of presses.
    virtual void activate(int id) = 0;
    // The focus moved onto a button: build the model again, scroll the
    // button into view and play the rollover sound.
    virtual void focus_moved(int index) = 0;
    // A line for the run log.
    virtual void log(const std::string& line) = 0;

    // Keyboard focus and pointer hover, -1 for none.
    int focus = -1;
    int hovered = -1;
};

// The focus when there is one, else the hovered button.
int current_index(int focus, int hovered);

// The button reached from `current` by stepping in `direction` (1 or -1),
// wrapping at both ends and passing over buttons that take no presses. With
// no current button, next lands on the first and previous on the last. -1
// when there are no buttons.
int focus_step(const FocusScreen& screen, int current, int direction);

// The id that going back from this screen presses, from `presses`. On the
// main screen with no UPDATE ALL box open a key (Escape, the gamepad's East)
// quits; a scripted "back" there presses nothing, so that a script that
// steps back once too often does not end the run it drives.
std::optional<int> back_id(bool main_screen, int update_all_state, const BackPresses& presses, bool scripted);

// A word of a scripted list as a direction; unknown words give nav_none.
int nav_word_direction(std::string_view word);

// A text cut at every comma, untrimmed; an empty text is one empty piece.
std::vector<std::string> nav_words(std::string_view text);

// The name a button is logged and matched by: its script name, else its label.
std::string focus_name(const FocusScreen& screen, int index);

// One step in a direction; anything but next, previous, press and back does
// nothing. `scripted` when the step is a word of a scripted run.
void navigate(FocusScreen& screen, int direction, bool scripted = false);

// A comma list of "next", "prev", "back" and "press"; null does nothing.
void navigate_words(FocusScreen& screen, const char* words);

} // namespace sdlfe

#endif
