#ifndef SCREENS_SCRIPT_SCRIPT_HOOKS_H
#define SCREENS_SCRIPT_SCRIPT_HOOKS_H

#include <string>
#include <string_view>

namespace sdlfe {

class Launcher;

// True when `list` (may be null) holds `word` as one of its comma-separated
// words: exact, case-sensitive, untrimmed.
bool list_has_word(const char* list, std::string_view word);

// The hooks that let a script drive a window run without a player. Each
// reads what the script asks from the run's record (the launcher's
// `options.script`, from the KV3_LAUNCHER_ variables) and acts through the
// launcher's actions only.

// Once, after the window is open; may set the quit flag, and then no pass
// runs.
void run_start_hooks(Launcher& launcher);
// On the main screen with no job and no games check running.
void run_update_all_hooks(Launcher& launcher);
// Every pass, after the background work has been taken.
void run_pass_hooks(Launcher& launcher);
// Every pass, after the frame is counted: ends a run that reached its frame
// limit with nothing left to wait for.
void run_end_test(Launcher& launcher);
// After the loop: the last screen as a picture, when one was asked for.
void save_frame_shot(Launcher& launcher);
// Every pass, after the frame: plays the scripted pointer's next step on
// every sixth frame.
void play_mouse_script(Launcher& launcher);

// One step of the scripted pointer: its whole text, its word and where it
// points on the 854 by 480 design screen.
struct MouseStep {
    std::string text;
    std::string word;
    float x = 0;
    float y = 0;
    bool usable = false;  // a word and at least one number were read
};

// Cuts the first step off a script of steps separated by ";".
MouseStep take_mouse_step(std::string& script);

} // namespace sdlfe

#endif
