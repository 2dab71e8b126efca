/*
 * Builds a ScriptedRun from the environment through two tables that pair each variable name with a
 * pointer to the member it fills. A text variable sets its optional member only when present, so
 * unset ones stay empty; a flag variable becomes true on presence alone, whatever its value.
 * Adding a variable takes a field and one table row; a field with no row keeps its default.
 */
#include "startup/scripted_run.h"

#include <cstdlib>

namespace sdlfe {

namespace {

struct TextVariable {
    const char* name;
    // A pointer to one optional text member of ScriptedRun, applied to a run with .* to reach that
    // member.
    std::optional<std::string> ScriptedRun::*field;
};

struct FlagVariable {
    const char* name;
    bool ScriptedRun::*field;
};

// One row for each of the 30 optional text fields of ScriptedRun, so every one of them can be set
// from the environment.
constexpr TextVariable texts[] = {
    {"KV3_LAUNCHER_FRAMES", &ScriptedRun::frames},
    {"KV3_LAUNCHER_FRAMES_HOLD", &ScriptedRun::frames_hold},
    {"KV3_LAUNCHER_FRAME_SHOT", &ScriptedRun::frame_shot},
    {"KV3_LAUNCHER_PULSE_MS", &ScriptedRun::pulse_ms},
    {"KV3_LAUNCHER_MOUSE", &ScriptedRun::mouse},
    {"KV3_LAUNCHER_SHOT_SIZE", &ScriptedRun::shot_size},
    {"KV3_LAUNCHER_LIST_Y", &ScriptedRun::list_y},
    {"KV3_LAUNCHER_SHOT_STATUS", &ScriptedRun::shot_status},
    {"KV3_LAUNCHER_SHOT_WORDS", &ScriptedRun::shot_words},
    {"KV3_LAUNCHER_NAV", &ScriptedRun::nav},
    {"KV3_LAUNCHER_NAV_LATE", &ScriptedRun::nav_late},
    {"KV3_LAUNCHER_NAV_DIALOG", &ScriptedRun::nav_dialog},
    {"KV3_LAUNCHER_FILES", &ScriptedRun::files},
    {"KV3_LAUNCHER_MOVE_TO", &ScriptedRun::move_to},
    {"KV3_LAUNCHER_ADD", &ScriptedRun::add},
    {"KV3_LAUNCHER_PICK", &ScriptedRun::pick},
    {"KV3_LAUNCHER_PRESS", &ScriptedRun::press},
    {"KV3_LAUNCHER_PRESS_WHEN", &ScriptedRun::press_when},
    {"KV3_LAUNCHER_UPDATE_WHEN", &ScriptedRun::update_when},
    {"KV3_LAUNCHER_UPDATE_UNTICK", &ScriptedRun::update_untick},
    {"KV3_LAUNCHER_FILES_TO", &ScriptedRun::files_to},
    {"KV3_LAUNCHER_MOVE_OLD", &ScriptedRun::move_old},
    {"KV3_LAUNCHER_GAME_INSTALL", &ScriptedRun::game_install},
    {"KV3_LAUNCHER_INSTALL_TO", &ScriptedRun::install_to},
    {"KV3_LAUNCHER_CANCEL_AT", &ScriptedRun::cancel_at},
    {"KV3_LAUNCHER_TRASH", &ScriptedRun::trash},
    {"KV3_LAUNCHER_UPDATE_WAIT", &ScriptedRun::update_wait},
    {"KV3_LAUNCHER_READY_MS", &ScriptedRun::ready_ms},
    {"KV3_LAUNCHER_PICKER", &ScriptedRun::picker},
    {"KV3_LAUNCHER_PICKER_SHOT", &ScriptedRun::picker_shot},
};

// One row for each of the 14 flag fields of ScriptedRun.
constexpr FlagVariable flags[] = {
    {"KV3_LAUNCHER_NOVSYNC", &ScriptedRun::no_vsync},
    {"KV3_LAUNCHER_UNPACED", &ScriptedRun::unpaced},
    {"KV3_LAUNCHER_MUTE", &ScriptedRun::mute},
    {"KV3_LAUNCHER_NO_PLAY", &ScriptedRun::no_play},
    {"KV3_LAUNCHER_INSTALL_FILE", &ScriptedRun::install_file},
    {"KV3_LAUNCHER_UPDATE_ALL", &ScriptedRun::update_all},
    {"KV3_LAUNCHER_UPDATE_GO", &ScriptedRun::update_go},
    {"KV3_LAUNCHER_UPDATE_LAUNCHER", &ScriptedRun::update_launcher},
    {"KV3_LAUNCHER_GO", &ScriptedRun::go},
    {"KV3_LAUNCHER_PICK_OTHER", &ScriptedRun::pick_other},
    {"KV3_LAUNCHER_INSTALL_ANYWAY", &ScriptedRun::install_anyway},
    {"KV3_LAUNCHER_NEEDS_GO", &ScriptedRun::needs_go},
    {"KV3_LAUNCHER_AUTO_ORIGINAL", &ScriptedRun::auto_original},
    {"KV3_LAUNCHER_OFFLINE", &ScriptedRun::offline},
};

} // namespace

ScriptedRun scripted_run_from_environment()
{
    ScriptedRun run;
    for (const TextVariable& variable : texts) {
        if (const char* value = std::getenv(variable.name)) {
            // The C string is copied into the optional, so later changes to the environment do not
            // reach the run; an empty value still sets the field, to the empty text, which differs
            // from an unset variable.
            run.*variable.field = value;
        }
    }
    for (const FlagVariable& variable : flags) {
        // Only presence counts: a value of "0", "false" or the empty text still gives true, and
        // only an unset variable gives false.
        run.*variable.field = std::getenv(variable.name) != nullptr;
    }
    return run;
}

} // namespace sdlfe
