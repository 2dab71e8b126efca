#ifndef ORVEX_ORIGINALS_GAME_RECORDS_H
#define ORVEX_ORIGINALS_GAME_RECORDS_H

#include <cstddef>
#include <string>

namespace orvex {

// The value of the first line "key=value" of a key=value text (CR LF reads
// like LF), unchanged; empty when there is none. "tag" matches neither
// "tags=x" nor " tag=x". Unlike the install record reader, the first line
// of a key wins.
std::string record_value(const std::string& text, const std::string& key);

// The most a record or a copy's file list may hold.
inline constexpr std::size_t kMostSmallFileBytes = 64 * 1024 * 1024;

// A file's whole content as bytes; empty when it cannot be opened, is not a
// regular file (a FIFO is not waited on) or holds more than
// kMostSmallFileBytes.
std::string read_small_file(const std::string& path);

// The AppImage this process runs from: APPIMAGE, but only when the target
// of /proc/self/exe lies inside the AppImage's unpacked folder (APPDIR).
// Empty otherwise: an APPIMAGE passed on from another program's AppImage
// never names this program. Whether the file is there is not looked at.
std::string running_appimage();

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

// The "tag=" value of the install record find_game_record finds; empty when
// there is none.
std::string recorded_tag(const std::string& path);

// What "rewrought-program.txt" says: where a game's program is, for the
// launcher to link a copy that was installed without it.
struct ProgramRecord {
    std::string game;     // the game's key
    std::string program;  // the program's full path
    std::string version;  // the game's version text
};

// The record in `folder`; all fields empty when `folder` is empty or holds
// none.
ProgramRecord read_program_record(const std::string& folder);

// Writes the running program's record into `folder`, unless the text there
// is already the same. False when `folder` or `game` is empty, the own
// program cannot be told or has an install record above it (the launcher
// finds its own installs by that record), a value holds a line break or
// another control byte, or the write fails. The file is written in place:
// a short file left by a failed write differs, so the next call rewrites it.
bool write_program_record(const std::string& folder, const std::string& game, const std::string& version);

} // namespace orvex

#endif
