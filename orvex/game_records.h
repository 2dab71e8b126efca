#ifndef ORVEX_GAME_RECORDS_H
#define ORVEX_GAME_RECORDS_H

#include <string>

namespace orvex {

// The running program's file: the target of /proc/self/exe, or, when that
// lies inside an unpacked AppImage (APPDIR), the AppImage file itself (empty
// when APPIMAGE names no regular file). Empty when it cannot be told.
std::string own_program_path();

// The launcher's install record "rewrought-game.txt" in the folder holding
// `path` or in one of the folders above it, at most 8 folders in all; empty
// when there is none. `path` itself is never looked into.
std::string find_game_record(const std::string& path);

// find_game_record finds one: the launcher installed the copy at `path`.
bool has_game_record(const std::string& path);

} // namespace orvex

#endif
