// Short texts of a built screen's buttons, so a test can compare a whole
// screen at once and a failure shows every button.
#ifndef TESTS_SCREENS_SCREEN_BUTTONS_H
#define TESTS_SCREENS_SCREEN_BUTTONS_H

#include "screens/launcher.h"

#include <string>
#include <vector>

namespace screentest {

// "id place LABEL" per button, with " [sub]" when it has one, " (style)"
// unless it is a plate, " off" when disabled and " =name" when named.
inline std::vector<std::string> button_texts(const sdlfe::Launcher& launcher)
{
    std::vector<std::string> texts;
    for (const sdlfe::Launcher::Button& button : launcher.view.buttons) {
        std::string text = std::to_string(button.id) + " " + button.place + " " + button.label;
        if (!button.sub.empty()) {
            text += " [" + button.sub + "]";
        }
        if (button.style != "plate") {
            text += " (" + button.style + ")";
        }
        if (!button.enabled) {
            text += " off";
        }
        if (!button.name.empty()) {
            text += " =" + button.name;
        }
        texts.push_back(text);
    }
    return texts;
}

// The ids of the built screen's buttons, in order.
inline std::vector<int> button_ids(const sdlfe::Launcher& launcher)
{
    std::vector<int> ids;
    for (const sdlfe::Launcher::Button& button : launcher.view.buttons) {
        ids.push_back(button.id);
    }
    return ids;
}

} // namespace screentest

#endif
