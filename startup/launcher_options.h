#ifndef STARTUP_LAUNCHER_OPTIONS_H
#define STARTUP_LAUNCHER_OPTIONS_H

#include "startup/scripted_run.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sdlfe {

// What start-up settled for the rest of the run; built by main and copied
// into the launcher as a whole.
struct LauncherOptions {
    std::string write_dir;
    std::string install;
    std::string qm_install;
    std::string qm_notes;
    std::string kv3_notes;
    std::string qm_write_dir;
    std::string kv1_game;
    bool fullscreen = false;
    bool sound = true;
    std::int32_t window_width = 1280;
    std::int32_t window_height = 720;
    bool window_given = false;
    std::string shot_file;
    std::string screen = "main";
    bool single_game = false;
    std::string look_path;
    bool single_game_play = false;
    bool single_expansion = false;
    bool write_dir_given = false;
    bool ran_before = true;
    std::string own_folder;
    std::string kv3_program;
    std::string qm_program;
    std::string kv1_program;
    std::string kv1r_program;
    std::string osr_program;
    std::string osrm_program;
    // Display and sound options every started game receives.
    std::vector<std::string> game_args;
    // The main game's arguments: the write folder when it is not the usual
    // one, then game_args.
    std::vector<std::string> launch_args;
    bool hidden = false;
    bool no_import = false;
    bool launcher_play = false;
    bool play_then_quit = false;
    bool launcher_qm = false;
    bool launcher_kv1 = false;
    // What a script asks of this run.
    ScriptedRun script;
};

} // namespace sdlfe

#endif
