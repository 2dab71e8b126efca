// The kinds of screen and of confirm question, and the records of a screen's
// buttons and of the UPDATE ALL box's rows.
#ifndef SCREENS_VIEW_SCREEN_STATE_H
#define SCREENS_VIEW_SCREEN_STATE_H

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

} // namespace sdlfe

#endif
