/*
 * Moves and presses keyboard focus over the laid-out buttons. follow_nav reads comma-separated
 * steps (next, prev, press, back) and feeds each to focus, stopping early once the screen
 * finishes. An unknown piece maps to 0, which focus ignores.
 */
#include "orvex/setup/screen/screen.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::sdl {

namespace {

int nav_step(std::string_view piece)
{
    if (piece == "next") {
        return 1;
    }
    if (piece == "prev") {
        return -1;
    }
    if (piece == "press") {
        return 2;
    }
    if (piece == "back") {
        return 3;
    }
    return 0;
}

} // namespace

void Screen::focus(int step)
{
    if (buttons.empty()) {
        return;
    }
    const auto count = static_cast<std::int32_t>(buttons.size());
    const std::int32_t chosen = focus_index >= 0 ? focus_index : hover_index;
    // An index past the list counts as none.
    const std::int32_t start = chosen < count ? chosen : -1;
    if (step == 1 || step == -1) {
        // With nothing focused, next starts from -1 and prev from 0, so the first step lands on
        // the first or the last button. For example, with three buttons and button 0 disabled,
        // next goes to 1. If none is enabled, focus stays on the last one tried.
        std::int32_t index = start >= 0 ? start : (step == 1 ? -1 : 0);
        for (std::int32_t tried = 0; tried < count; ++tried) {
            index = (index + step + count) % count;
            if (buttons[static_cast<std::size_t>(index)].enabled) {
                break;
            }
        }
        focus_index = index;
        play_sound(hover_sound);
        log("focus %s", buttons[static_cast<std::size_t>(index)].label);
    } else if (step == 2) {
        if (start >= 0 && buttons[static_cast<std::size_t>(start)].enabled) {
            activate(buttons[static_cast<std::size_t>(start)].id);
        }
    } else if (step == 3) {
        // back cancels during a job or an ask, and presses LEAVE otherwise.
        activate(state == State::work || state == State::asking ? ButtonId::cancel : ButtonId::leave);
    }
}

void Screen::follow_nav(const std::string& steps)
{
    std::string_view rest = steps;
    while (!finished) {
        const std::size_t comma = rest.find(',');
        focus(nav_step(rest.substr(0, comma)));
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
}

} // namespace orvex::sdl
