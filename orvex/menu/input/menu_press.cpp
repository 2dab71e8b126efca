// What each button of the menu does.
#include "orvex/menu/menu_impl.h"
#include "orvex/text/ascii_upper.h"
#include "orvex/update/settings/kit_settings.h"

namespace orvex::sdl {

// Game entries come first (ids from 200, one for each hooks.items entry), then tabs (from 100),
// then the fixed ids, and any other id goes to press_update; id 0, no button, does nothing.
void GameMenu::Impl::press(int id)
{
    if (id == 0) {
        return;
    }
    const int entry = id - 200;
    // Id 203 is entry 3 and counts as a game entry only when hooks.items holds at least 4 items;
    // otherwise it falls through to the later checks.
    const bool game_entry = entry >= 0 && entry < static_cast<int>(hooks.items.size());
    if (game_entry) {
        const MenuItem& item = hooks.items[static_cast<std::size_t>(entry)];
        // An unavailable entry only logs, with no click sound, and the menu stays open.
        if (item.available && !item.available()) {
            std::string line = "menu: the game's " + orvex::ascii_upper(item.label) + " is not available";
            if (!item.unavailable_note.empty()) {
                line += ": " + item.unavailable_note;
            }
            log(line);
            return;
        }
    }
    play_sound(click, static_cast<float>(orvex::kit_settings().click_volume));

    if (game_entry) {
        // The entry is only recorded in pending_item before the menu closes; no hook of the item
        // is called here.
        pending_item = entry;
        close();
        return;
    }
    if (id >= 100 && id < 100 + static_cast<int>(tab_names.size())) {
        press_tab(id);
        return;
    }
    switch (id) {
    case 1:
        close();
        break;
    case 10:
        confirm_change = true;
        dirty = true;
        // The question opens with the focus on 12, so an unthinking second press takes 12's path,
        // which clears the question and brings the focus back to 10.
        focus = 12;
        break;
    case 11: {
        log("menu: CHANGE: the game closes for its setup");
        confirm_change = false;
        // Taken first: the game closes for its setup even when resuming
        // ended the menu, and the hook may end it too.
        const std::function<void()> change = hooks.change_files_hook;
        close();
        if (change) {
            change();
        }
        break;
    }
    case 12:
        confirm_change = false;
        dirty = true;
        focus = 10;
        break;
    case 20:
        open_place(log_folder(), "the log folder");
        break;
    case 21:
        copy_path(hooks.log_file);
        break;
    case 22:
        open_report_page();
        break;
    case 30:
        open_place(hooks.data_folder, "the data folder");
        break;
    case 31:
        copy_path(hooks.data_folder);
        break;
    case 50:
        start_check();
        break;
    case 51:
        cancel_check();
        break;
    case 55:
        confirm_reset = true;
        dirty = true;
        focus = 57;
        break;
    case 56:
        reset_settings();
        break;
    case 57:
        confirm_reset = false;
        dirty = true;
        focus = 55;
        break;
    default:
        press_update(id);
        break;
    }
}

} // namespace orvex::sdl
