#include "orvex/setup/screen/screen.h"

#include "orvex/text/join_texts.h"
#include "orvex/text/saturating.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::sdl {

namespace {

// The steps that answer the small needs question; every other step is for
// the needs screen.
bool is_decision(const std::string& step)
{
    return step == "download" || step == "later";
}

// The button a needs-screen step presses: "play", or "row<N>:<verb>" (at
// least five bytes) with the verbs "get", "search", "folder" and anything
// else for a file; false for any other step, and for a row number that is
// missing, negative or beyond every id.
bool step_button(const std::string& step, ButtonId* id)
{
    if (step == "play") {
        *id = ButtonId::needs_play;
        return true;
    }
    if (step.size() < 5 || !step.starts_with("row")) {
        return false;
    }
    std::string_view number = std::string_view(step).substr(3);
    long long row = 0;
    constexpr long long kLastRow = (std::numeric_limits<std::int32_t>::max() - 200) / 8;
    if (!orvex::read_saturated(number, row) || row < 0 || row > kLastRow) {
        return false;
    }
    const std::size_t colon = step.find(':');
    const std::string verb = colon == std::string::npos ? step : step.substr(colon + 1);
    const int k = verb == "get" ? 0 : verb == "search" ? 1 : verb == "folder" ? 2 : 3;
    *id = row_button(row, k);
    return true;
}

} // namespace

void Screen::to_full_screen()
{
    pick_other_request = false;
    const bool was_small = small_window;
    small_window = false;
    if (was_small) {
        set_window();
    }
}

void Screen::show_files(const std::string& status_text, bool good)
{
    to_full_screen();
    install_after_looking = false;
    status = status_text;
    status_good = good;
    state = State::files;
    lay_out();
}

void Screen::show_needs(const std::string& status_text)
{
    to_full_screen();
    status = status_text;
    status_good = true;
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].place.empty()) {
            missing.push_back(i < game->needs.size() ? game->needs[i].need_name : std::string());
        }
    }
    if (status.empty() && !missing.empty()) {
        status = "Still missing: " + orvex::join_spoken(missing) + ". PLAY waits until " +
                 (missing.size() == 1 ? "it is" : "they are") + " found.";
        status_good = false;
    }
    state = State::needs;
    lay_out();

    ButtonId id = ButtonId::leave;
    if (step_button(take_needs_step(true), &id)) {
        activate(id);
    }
}

std::string Screen::take_needs_step(bool screen_step)
{
    if (needs_steps.empty() || is_decision(needs_steps.front()) == screen_step) {
        return {};
    }
    std::string step = needs_steps.front();
    needs_steps.erase(needs_steps.begin());
    log("needs: step %s", step);
    return step;
}

} // namespace orvex::sdl
