#ifndef STARTUP_SCRIPTED_RUN_H
#define STARTUP_SCRIPTED_RUN_H

#include <optional>
#include <string>

namespace sdlfe {

// What a script asks of a launcher run through its KV3_LAUNCHER_ variables,
// read once as the run starts and handed down with the options. A text is
// none when its variable is not set; a flag is true when its variable is set,
// to anything, the empty text included. A run under test sets these fields
// instead of the environment.
struct ScriptedRun {
    // ---- the window run ----
    std::optional<std::string> frames;       // FRAMES: the frame limit
    std::optional<std::string> frames_hold;  // FRAMES_HOLD: "checks", "running"
    std::optional<std::string> frame_shot;   // FRAME_SHOT: the last frame's BMP file
    bool no_vsync = false;                   // NOVSYNC
    bool unpaced = false;                    // UNPACED
    bool mute = false;                       // MUTE: the menu sounds at no gain
    std::optional<std::string> pulse_ms;     // PULSE_MS: the pulse held at that time
    std::optional<std::string> mouse;        // MOUSE: the scripted pointer's steps

    // ---- the screenshot run ----
    std::optional<std::string> shot_size;    // SHOT_SIZE: "WxH"
    std::optional<std::string> list_y;       // LIST_Y: the main list's scroll
    std::optional<std::string> shot_status;  // SHOT_STATUS
    std::optional<std::string> shot_words;   // SHOT_WORDS

    // ---- the hooks that press and move ----
    std::optional<std::string> nav;          // NAV: words of the focus steps
    std::optional<std::string> nav_late;     // NAV_LATE: NAV waits for the checks (and a path)
    std::optional<std::string> nav_dialog;   // NAV_DIALOG: words on the no-music question
    std::optional<std::string> files;        // FILES: "qm" or "kv1"
    std::optional<std::string> move_to;      // MOVE_TO: the data folder's new place
    std::optional<std::string> add;          // ADD: a disc to add from
    std::optional<std::string> pick;         // PICK: a place to look at
    bool no_play = false;                    // NO_PLAY
    std::optional<std::string> press;        // PRESS: a button's script name
    std::optional<std::string> press_when;   // PRESS_WHEN: a path that must exist first
    bool install_file = false;               // INSTALL_FILE
    bool update_all = false;                 // UPDATE_ALL
    bool update_go = false;                  // UPDATE_GO
    std::optional<std::string> update_when;    // UPDATE_WHEN: a path that must exist first
    std::optional<std::string> update_untick;  // UPDATE_UNTICK: a game key
    bool update_launcher = false;            // UPDATE_LAUNCHER

    // ---- the answers to the launcher's questions ----
    bool go = false;                          // GO
    bool pick_other = false;                  // PICK_OTHER
    std::optional<std::string> files_to;      // FILES_TO
    std::optional<std::string> move_old;      // MOVE_OLD
    bool install_anyway = false;              // INSTALL_ANYWAY
    bool needs_go = false;                    // NEEDS_GO
    std::optional<std::string> game_install;  // GAME_INSTALL: a game key
    std::optional<std::string> install_to;    // INSTALL_TO
    std::optional<std::string> cancel_at;     // CANCEL_AT: a download's part
    bool auto_original = false;               // AUTO_ORIGINAL
    bool offline = false;                     // OFFLINE
    std::optional<std::string> trash;         // TRASH: a folder in place of the trash
    std::optional<std::string> update_wait;   // UPDATE_WAIT: seconds
    std::optional<std::string> ready_ms;      // READY_MS: a game's first frame limit
    std::optional<std::string> picker;        // PICKER: "cancel" or "path:" and a path
    std::optional<std::string> picker_shot;   // PICKER_SHOT: a BMP file

    friend bool operator==(const ScriptedRun&, const ScriptedRun&) = default;
};

// Every KV3_LAUNCHER_ variable of a scripted run, from the environment.
ScriptedRun scripted_run_from_environment();

// The text as C functions take it: null when it is not set.
inline const char* text_or_null(const std::optional<std::string>& text)
{
    return text ? text->c_str() : nullptr;
}

} // namespace sdlfe

#endif
