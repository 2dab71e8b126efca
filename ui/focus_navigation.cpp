/*
 * Turns navigation steps, from keys or a comma list of scripted words, into focus moves and
 * presses on a FocusScreen. navigate is the hub. Next and prev go through focus_step, which wraps
 * around and skips buttons that take no presses, then report the new focus through focus_moved.
 * Press and back both end in the screen's activate dispatcher, with back choosing its id through
 * back_id. navigate_words runs each word as a scripted step and logs the focus after every word
 * except press and back.
 */
#include "ui/focus_navigation.h"

namespace sdlfe {

int current_index(int focus, int hovered)
{
    return focus >= 0 ? focus : hovered;
}

int focus_step(const FocusScreen& screen, int current, int direction)
{
    const int n = screen.button_count();
    if (n <= 0) {
        return -1;
    }
    int index = current;
    if (index < 0) {
        // Starting from -1 for next makes the first step land on 0; starting from 0 for prev makes
        // it land on n-1.
        index = direction > 0 ? -1 : 0;
    }
    // A stale focus beyond the list comes back inside it through the modulo.
    index %= n;
    for (int step = 0; step < n; ++step) {
        // The double modulo keeps a negative step inside 0..n-1: index 0, direction -1, n 5 gives
        // ((-1 % 5) + 5) % 5 = 4. If no button takes presses, n steps bring the index back to
        // where it started.
        index = ((index + direction) % n + n) % n;
        if (screen.takes_presses(index)) {
            break;
        }
    }
    return index;
}

std::optional<int> back_id(bool main_screen, int update_all_state, const BackPresses& presses, bool scripted)
{
    if (!main_screen) {
        return presses.back;
    }
    switch (update_all_state) {
    case 3:
        return presses.box_done;
    case 1:
    case 2:
        return presses.close_box;
    default:
        if (scripted) {
            return std::nullopt;
        }
        return presses.quit;
    }
}

int nav_word_direction(std::string_view word)
{
    if (word == "next") {
        return nav_next;
    }
    if (word == "prev") {
        return nav_prev;
    }
    if (word == "back") {
        return nav_back;
    }
    if (word == "press") {
        return nav_press;
    }
    return nav_none;
}

std::vector<std::string> nav_words(std::string_view text)
{
    std::vector<std::string> pieces;
    for (;;) {
        const auto comma = text.find(',');
        pieces.emplace_back(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            return pieces;
        }
        text.remove_prefix(comma + 1);
    }
}

std::string focus_name(const FocusScreen& screen, int index)
{
    std::string name = screen.script_name(index);
    return name.empty() ? screen.label(index) : name;
}

void navigate(FocusScreen& screen, int direction, bool scripted)
{
    const int n = screen.button_count();
    const int current = current_index(screen.focus, screen.hovered);
    switch (direction) {
    case nav_next:
    case nav_prev: {
        const int reached = focus_step(screen, current, direction);
        // Focus is set even when reached is -1, which clears it on a screen with no buttons.
        screen.focus = reached;
        if (reached >= 0) {
            screen.focus_moved(reached);
        }
        break;
    }
    case nav_press:
        if (current >= 0 && current < n && screen.takes_presses(current)) {
            screen.activate(screen.button_id(current));
        }
        break;
    case nav_back:
        if (const std::optional<int> id =
                back_id(screen.main_screen(), screen.update_all_state(), screen.back_presses(), scripted)) {
            screen.activate(*id);
        }
        break;
    default:
        break;
    }
}

void navigate_words(FocusScreen& screen, const char* words)
{
    if (words == nullptr) {
        return;
    }
    for (const std::string& word : nav_words(words)) {
        const int direction = nav_word_direction(word);
        navigate(screen, direction, true);
        // Press and back are not logged as focus. An unknown word moves nothing but still logs the
        // current focus.
        if (direction == nav_press || direction == nav_back) {
            continue;
        }
        if (screen.focus >= 0 && screen.focus < screen.button_count()) {
            screen.log("kv3: launcher: focus " + focus_name(screen, screen.focus) + "\n");
        }
    }
}

} // namespace sdlfe
