// What a scripted run carries from one pass to the next: the go-on flags the
// start hooks leave for the actions, and the once-a-run marks of the hooks.
#ifndef SCREENS_SCRIPT_SCRIPT_FLAGS_H
#define SCREENS_SCRIPT_SCRIPT_FLAGS_H

#include <string>

namespace sdlfe {

// One record per run; a run without a script leaves every flag false.
// Plain flags that the hooks and the actions they press set and clear
// between them, so the record has no behaviour of its own.
struct ScriptFlags {
    ScriptFlags() = default;
    explicit ScriptFlags(bool pick_other) : pick_other(pick_other) {}

    // The found confirm picks another place (KV3_LAUNCHER_PICK_OTHER); the
    // launcher copies it from the run's record at start.
    bool pick_other = false;
    // the go-on flags that the start hooks leave for the actions
    bool found_accept = false;
    bool notes_accept = false;
    bool play_expansion_when_ready = false;
    bool end_when_idle = false;
    // the marks that make each per-pass hook act once a run
    bool script_pressed = false;
    bool nav_late_done = false;
    bool install_file_done = false;
    bool update_all_pressed = false;
    bool game_install_done = false;  // KV3_LAUNCHER_GAME_INSTALL was acted on
    // the scripted pointer's steps still to play, read once a run
    std::string mouse_script;
    bool mouse_script_read = false;
    // PLAY was pressed for the player by a hook
    bool play_pressed = false;
    bool update_launcher_pressed = false;
    // the automatic fetch of a game's missing original files is under way
    bool fetched_without_press = false;
    // sample screens: where the find screen was opened from a hook, and
    // whether the UPDATE ALL box opens once the checks are back
    bool from_hook = false;
    bool open_update_box = false;
};

} // namespace sdlfe

#endif
