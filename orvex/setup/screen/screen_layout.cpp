/*
 * Rebuilds the button list for the current state and window size, then logs what the screen shows.
 * The small window has two layouts: the needs question or job progress. The full window lays out
 * files, confirm, work or needs; asking is folded into files and any other state into needs. Every
 * call clears the buttons and the focus, so it must run after any change to which buttons appear.
 */
#include "orvex/setup/words/needs_question.h"
#include "orvex/setup/screen/screen.h"
#include "orvex/setup/words/upper_case.h"
#include "orvex/text/join_texts.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvex::sdl {

namespace {

// A needs row's buttons sit this far down the full window, a row without a
// place takes this much height (its buttons inside) and one with a place
// this much.
constexpr std::int32_t kFirstRowY = 254;
constexpr std::int32_t kMissingRowStep = 114;
constexpr std::int32_t kFoundRowStep = 68;
constexpr std::int32_t kRowButtonHeight = 34;

} // namespace

// The order buttons are added is the order focus moves through them.
void Screen::add_button(ButtonId id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                        const std::string& label, ButtonStyle style, const std::string& detail, bool enabled)
{
    buttons.push_back(Button{id, x, y, w, h, label, detail, enabled, style});
}

void Screen::lay_out()
{
    buttons.clear();
    const Game& the_game = *game;
    const char* screen_name = "";
    if (small_window) {
        // A job in the small window shows the work buttons even in the needs_ask state. While the
        // catalog is still being asked, only NOT NOW is offered.
        if (state == State::needs_ask && !work) {
            screen_name = needs_asking ? "needs-asking" : "needs-ask";
            add_button(ButtonId::needs_not_now, 304, 212, 120, 36, "NOT NOW", ButtonStyle::plain);
            if (!needs_asking) {
                add_button(ButtonId::needs_download, 436, 212, 140, 36, "DOWNLOAD", ButtonStyle::main);
            }
        } else {
            screen_name = state == State::asking ? "asking" : "work";
            add_button(ButtonId::pick_own, 24, 212, 250, 36, needs_phase ? "PICK THEM MYSELF" : "USE MY OWN COPY INSTEAD",
                       ButtonStyle::text);
            add_button(ButtonId::cancel, 456, 212, 120, 36, "CANCEL", ButtonStyle::plain);
        }
    } else if (state == State::files || state == State::asking) {
        // Asking turns into files once the full window is back.
        state = State::files;
        screen_name = "files";
        if (!found_place.empty()) {
            add_button(ButtonId::use_this, 780, 196, 140, 40, "USE THIS", ButtonStyle::main);
        }
        add_button(ButtonId::pick_file, 220, 332, 160, 36, "PICK A FILE", ButtonStyle::plain);
        add_button(ButtonId::pick_folder, 392, 332, 160, 36, "PICK A FOLDER", ButtonStyle::plain);
        add_button(ButtonId::search_again, 564, 332, 160, 36, "SEARCH AGAIN", ButtonStyle::plain);
        if (!offered.empty()) {
            // DOWNLOAD is the main button only when no installed copy was found.
            add_button(ButtonId::download_originals, 760, 414, 160, 40, "DOWNLOAD",
                       found_place.empty() ? ButtonStyle::main : ButtonStyle::plain);
        }
        const bool play = options.may_play && !options.in_use.empty();
        add_button(ButtonId::leave, 826, 20, 110, 32, play ? "PLAY" : "QUIT", ButtonStyle::plain);
    } else if (state == State::confirm) {
        screen_name = "confirm";
        add_button(ButtonId::source_plate, 204, 136, 520, 56, plate_label, ButtonStyle::plain, plate_detail);
        add_button(ButtonId::install_now, 204, 330, 150, 40, "INSTALL", ButtonStyle::main);
        add_button(ButtonId::change_folder, 366, 330, 180, 40, "CHANGE FOLDER", ButtonStyle::plain);
        add_button(ButtonId::leave, 558, 330, 130, 40, "BACK", ButtonStyle::plain);
    } else if (state == State::work) {
        screen_name = "work";
        add_button(ButtonId::cancel, 204, 330, 140, 38, "CANCEL", ButtonStyle::plain);
    } else {
        state = State::needs;
        screen_name = "needs";
        const bool offers_download = !the_game.catalog_addresses.empty();
        // Rows stack down from kFirstRowY. For example, with row 0 found and row 1 missing, row
        // 1's buttons sit at 254 + 68 = 322, and a following row starts at 322 + 114 = 436.
        std::int32_t y = kFirstRowY;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i].place.empty()) {
                y += kFoundRowStep;
                continue;
            }
            // Ids come from the row's index, so they stay tied to rows even though found rows get
            // no buttons.
            const auto row = static_cast<std::int64_t>(i);
            const std::int32_t h = kRowButtonHeight;
            const ButtonStyle plain = ButtonStyle::plain;
            // Without catalog addresses there is no DOWNLOAD button, and the other three shift
            // left.
            if (offers_download) {
                add_button(row_button(row, 0), 220, y, 120, h, rows[i].tried ? "RETRY" : "DOWNLOAD", plain);
                add_button(row_button(row, 1), 350, y, 150, h, "SEARCH AGAIN", plain);
                add_button(row_button(row, 2), 510, y, 150, h, "PICK A FOLDER", plain);
                add_button(row_button(row, 3), 670, y, 130, h, "PICK A FILE", plain);
            } else {
                add_button(row_button(row, 1), 220, y, 150, h, "SEARCH AGAIN", plain);
                add_button(row_button(row, 2), 380, y, 150, h, "PICK A FOLDER", plain);
                add_button(row_button(row, 3), 540, y, 130, h, "PICK A FILE", plain);
            }
            y += kMissingRowStep;
        }
        if (the_game.start_launcher_hook) {
            add_button(ButtonId::from_launcher, 204, 484, 300, 24, "GET THEM FROM THE LAUNCHER", ButtonStyle::text);
        }
        // PLAY is always present but stays disabled until every row has a place.
        add_button(ButtonId::needs_play, 796, 476, 140, 40, "PLAY", ButtonStyle::main, {}, every_row_placed(rows));
        add_button(ButtonId::leave, 826, 20, 110, 32, "QUIT", ButtonStyle::plain);
    }

    std::vector<std::string> labels;
    for (const Button& button : buttons) {
        labels.push_back(button.label);
    }
    log("screen %s: %s", screen_name, orvex::join_texts(labels, ", "));
    log("header %s", theme->title.empty() ? upper_case(the_game.name) : theme->title);
    log("status %s", status.empty() ? std::string("(none)") : status);
    if (state == State::files && !small_window && !options.notice.empty()) {
        log("notice %s", options.notice);
    }
    if (state == State::needs_ask && small_window && !needs_asking && !work) {
        log("question %s", needs_question(*this));
    }
    if (state == State::needs && !small_window) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::string name = i < the_game.needs.size() ? the_game.needs[i].need_name : std::string();
            log("row %s", name + ": " + (rows[i].place.empty() ? "missing, " + rows[i].note : "found at " + rows[i].place));
        }
    }
    // Old indices may name different buttons now, so hover and focus are both reset.
    hover_index = -1;
    focus_index = -1;
}

} // namespace orvex::sdl
