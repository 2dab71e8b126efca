// What the current screen is and shows: its kind, buttons, focus and panels,
// and the texts of the confirm, notes, find and game page screens.
#ifndef SCREENS_VIEW_SCREEN_STATE_H
#define SCREENS_VIEW_SCREEN_STATE_H

#include "ui/model/ui_model.h"

#include <string>
#include <vector>

namespace sdlfe {

enum class ScreenKind { main = 0, find, confirm, work, notes, data, update, copies, game_page };

// The screen kind's name in the model and the log: "main", "find", ... "game".
const char* screen_kind_name(ScreenKind kind);

// What the confirm screen asks.
enum class ConfirmKind {
    none = 0,
    found = 1,
    move_data = 2,
    old_copy = 3,
    vulkan = 4,
    from_someone = 6,
    place = 7,
    no_music = 8,
    needs = 9,
};

// One button of the current screen.
struct Button {
    int id = 0;          // what activate() does with a press
    std::string place;   // the button group it is drawn in
    std::string label;
    std::string sub;     // the second text
    bool enabled = true;
    int sub_keep = 0;    // leading bytes of `sub` that survive a cut
    std::string style;   // style words
    std::string name;    // its name in log lines and scripted presses; the label when empty
    std::string note;    // status line while it has the focus on the main screen
    std::string state;   // the third text
};

// One row of the UPDATE ALL box.
struct UpdateAllRow {
    int game = -1;  // -1 for the launcher's own row
    std::string name;
    std::string from;
    std::string to;
    bool ticked = true;
    bool running = false;
    // 0 ticked, 1 waiting, 2 under way, 3 done, 4 skipped, 5 failed, 6 left for now.
    int state = 0;
    std::string reason;
};

// The UPDATE ALL box: 0 closed, 1 asking, 2 updating, 3 finished.
struct UpdateAllBox {
    int state = 0;
    std::vector<UpdateAllRow> rows;
    // The row whose job runs; -1 for none.
    int current = -1;
};

// The game page: its game and which of its panels and tabs are open.
struct GamePage {
    int game = -1;
    bool uninstall = false;
    bool knows_removal = false;
    bool whats_new = false;
};

// The screen the launcher shows, as the screens and the presses leave it for
// the screen model. Main thread only; a plain record since every screen
// builder and press reads and writes it.
struct ScreenState {
    ScreenState() = default;
    // game_panels names rows: a copy would name the other's.
    ScreenState(const ScreenState&) = delete;
    ScreenState& operator=(const ScreenState&) = delete;

    // The button a frame shows as selected: the focused one, else the hovered
    // one; -1 when that is none, out of range or not enabled.
    int selected_button() const;
    // Appends a button with the "plate" look and no name, note or state;
    // the reference stays valid until the next button is added.
    Button& add_button(int id, const std::string& place, const std::string& label, const std::string& sub,
                       bool enabled);
    // A game-page panel whose buttons go in "r" and its index.
    void add_page_panel(const std::string& title, const std::string& first, const std::string& second);

    ScreenKind screen = ScreenKind::main;
    std::vector<Button> buttons;
    int hover = -1;
    int focus = -1;
    std::vector<UiPanel> rows;
    std::vector<UiPanel> panels;
    // The game page's panels; the model shows them as its rows.
    std::vector<UiPanel>& game_panels = rows;
    std::string empty_text;
    std::string status;
    bool status_good = false;
    std::string shot_words;  // replaces the screen's words in a screenshot run
    // The hovered button is looked up again at the next refresh: a press
    // began off any button, or the list moved under the pointer.
    bool hover_check = false;
    bool dirty = true;  // cleared when the model is handed over
    // The default focus of the build under way; build_screen makes it the focus.
    int build_focus = -1;
    // The action id whose button takes the focus at the next main-screen
    // build, -1 for none (an UPDATE ALL tick row keeps the focus this way).
    int focus_id = -1;
    // The selection follows the pointer.
    bool pointer_mode = false;

    // confirm screen; confirm_from is the screen it was opened from (1 the
    // find screen, else notes)
    std::string confirm_text;
    ConfirmKind confirm_kind = ConfirmKind::none;
    int confirm_from = 0;
    // the found copy: its game's name, the pick-other text and its
    // description, which found_texts turns into the confirm's texts
    std::string found_name;
    std::string pick_other_text;
    std::string found_description;

    // find screen: its text, the sub text of its buttons (from the game's
    // describe answer) and, for a catalog game, what the player may pick
    std::string find_text;
    std::string find_sub;
    std::string find_pick_words;

    // notes page; when it stands before a PLAY, that goes on after OK
    // (notes_for_expansion: those notes are the expansion's)
    std::vector<std::string> notes;
    bool notes_then_play = false;
    bool notes_for_expansion = false;
    // The main game's note lines for the screen: the notes after the
    // once-per-release ones, then those.
    std::vector<std::string> main_note_lines;
    // The main game's notes shown once per release: the first "notes once"
    // of its status's notes.
    std::vector<std::string> main_notes_once;

    GamePage page;
    // The game whose page a find screen goes back to, -1 for none.
    int return_page = -1;

    UpdateAllBox update_all;

    // A picker is wanted and its answer not yet taken, its notice frame is
    // due, and it picks a folder: copies of the picker's own flags, written
    // only by the launcher's picker calls.
    bool picker_open = false;
    bool picker_notice = false;
    bool picker_folder = false;
};

} // namespace sdlfe

#endif
