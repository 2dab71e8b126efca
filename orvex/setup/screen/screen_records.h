// The setup window's buttons and the rows of its needs screen: plain
// records that the screen makes anew at every lay-out.
#ifndef ORVEX_SETUP_SCREEN_SCREEN_RECORDS_H
#define ORVEX_SETUP_SCREEN_SCREEN_RECORDS_H

#include "orvex/originals/original_sources.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvex::sdl {

// What a button does. A needs row's buttons have the ids row_base + 8 ×
// the row + k, k 0 DOWNLOAD or RETRY, 1 SEARCH AGAIN, 2 PICK A FOLDER, 3
// PICK A FILE (row_button); an id may hold any 32-bit value.
enum class ButtonId : std::int32_t {
    // No button: the first search, also ORVEX_SETUP_FIND.
    find_start = 10,
    download_originals = 11,
    // "QUIT", "PLAY" or "BACK".
    leave = 12,
    use_this = 13,
    pick_file = 14,
    pick_folder = 15,
    search_again = 16,
    // "USE MY OWN COPY INSTEAD" or "PICK THEM MYSELF".
    pick_own = 17,
    install_now = 30,
    cancel = 31,
    // The chosen copy's plate on the confirm screen.
    source_plate = 33,
    change_folder = 34,
    needs_download = 40,
    needs_not_now = 41,
    needs_play = 42,
    from_launcher = 43,
    row_base = 100,
};

// The id of needs row `row`'s button `k` (0 to 7).
constexpr ButtonId row_button(std::int64_t row, std::int64_t k)
{
    return static_cast<ButtonId>(static_cast<std::int32_t>(ButtonId::row_base) + 8 * row + k);
}

// How a button is drawn: `main` is the screen's main action, `text` a
// button drawn as text without a plate.
enum class ButtonStyle : std::int32_t {
    plain = 0,
    main = 1,
    text = 2,
};

// One button of the current screen, its rectangle in the window's logical
// space (960 × 540 full, 600 × 270 small).
struct Button {
    ButtonId id = ButtonId::leave;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;
    std::string label;
    // A second line; only the confirm screen's plate has one.
    std::string detail;
    bool enabled = true;
    ButtonStyle style = ButtonStyle::plain;
};

// One row of the needs screen, one per Need of the Game in its order.
struct NeedRow {
    // Where that game's files are; empty while they are missing.
    std::string place;
    // Why they are missing, or what failed last.
    std::string note;
    // What the catalog offers for them.
    std::vector<orvex::OriginalSource> sources;
    // A download was asked for this row once: its button says RETRY.
    bool tried = false;
};

// Every row has a place (also when there are no rows): PLAY may go on.
inline bool every_row_placed(const std::vector<NeedRow>& rows)
{
    for (const NeedRow& row : rows) {
        if (row.place.empty()) {
            return false;
        }
    }
    return true;
}

} // namespace orvex::sdl

#endif
