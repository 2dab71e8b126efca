#ifndef UI_MODEL_UPDATE_BUTTON_H
#define UI_MODEL_UPDATE_BUTTON_H

#include <string>

namespace sdlfe {

// The look of the main screen's update button.
struct UpdateButton {
    std::string text;
    // The button's class words; "pulse" makes it pulse.
    const char* style = "";
    bool enabled = false;
};

// checking: a check for updates is running; count: updates waiting; busy:
// the caller's own reason to disable the button.
UpdateButton update_button_label(bool checking, int count, bool busy);

} // namespace sdlfe

#endif
