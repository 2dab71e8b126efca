/*
 * Ends the files part of setup. finish_files records the chosen place and finishes with outcome 0,
 * unless the game has needs. In that case start_needs looks for each need and plays at once when
 * all are placed. Otherwise it asks the catalog for the missing rows in the small window, or shows
 * the full needs screen when nothing is being asked.
 */
#include "orvex/setup/screen/screen.h"

#include <cstdint>
#include <vector>

namespace orvex::sdl {

void Screen::finish_files(const std::string& place)
{
    result_place = place;
    if (!game->needs.empty()) {
        start_needs();
        return;
    }
    outcome = 0;
    finished = true;
}

void Screen::start_needs()
{
    needs_phase = true;
    // A row per Need: rows already there keep what they know.
    rows.resize(game->needs.size());
    look_for_needs();
    if (every_row_placed(rows)) {
        all_needs_found();
        return;
    }
    std::vector<std::uint64_t> missing;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].place.empty()) {
            missing.push_back(i);
        }
    }
    ask_needs(missing, false);
    if (needs_asking) {
        small_window = true;
        set_window();
        state = State::needs_ask;
        lay_out();
    } else {
        show_needs({});
    }
}

} // namespace orvex::sdl
