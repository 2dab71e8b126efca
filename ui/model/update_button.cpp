/*
 * Chooses the update button's text, class words and enabled flag from the update state; a running
 * check wins over any count and always disables the button.
 */
#include "ui/model/update_button.h"

namespace sdlfe {

UpdateButton update_button_label(bool checking, int count, bool busy)
{
    if (checking)
        return {"CHECKING...", "flat updates", false};
    if (count <= 0)
        return {"CHECK FOR UPDATES", "flat updates", !busy};
    return {"UPDATE ALL (" + std::to_string(count) + ")", "amber updates pulse", !busy};
}

} // namespace sdlfe
