#ifndef STARTUP_COMMAND_LINE_H
#define STARTUP_COMMAND_LINE_H

#include "startup/launcher_options.h"

#include <string>
#include <vector>

namespace sdlfe {

// What the command line asked for beyond the options record.
struct CommandLineFlags {
    bool windowed = false;
    bool screenshot_run = false;
    bool after_update = false;
};

enum class CommandLineEnd {
    go_on,   // start the launcher
    version, // print the version line, exit 0
    unknown, // print the usage text, exit 2
};

// "kv3launcher (Korvath 3 rewrought) v2.4.1\n"
std::string version_line();
std::string usage_text();

// Walks the words after the program name into the options and flags. An
// option that takes a value takes the next word when there is one. Stops at
// --version or at the first word it does not know. Sets the hands-off flag
// for --hidden and --launcher-shot.
CommandLineEnd read_command_line(int argc, const char* const* argv, LauncherOptions& options,
                                 CommandLineFlags& flags);

// The display and sound options passed on to every started game.
std::vector<std::string> make_game_args(const LauncherOptions& options, const CommandLineFlags& flags);

// The main game's arguments: "--write-dir" and the folder when the folder was
// given or named by a data-folder pointer, then the game arguments.
std::vector<std::string> make_launch_args(const LauncherOptions& options, bool pointed);

} // namespace sdlfe

#endif
