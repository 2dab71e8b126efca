// The batch scripts that finish an update on Windows once the game has
// ended: one runs the new release's setup program over the installed copy,
// the other swaps an unpacked folder copy in. Only their texts are built
// here; they run under the Windows command interpreter. Lines end in CR LF,
// and paths go in as their UTF-8 text (the scripts switch the console to
// code page 65001 first).
#ifndef ORVEX_UPDATE_WINDOWS_WINDOWS_SCRIPTS_H
#define ORVEX_UPDATE_WINDOWS_WINDOWS_SCRIPTS_H

#include <cstdint>
#include <string>
#include <vector>

namespace orvex {

// The note a script leaves in its own folder when its step failed: from the
// setup script "setup <exit code> user|all", from the move script one
// sentence; either one line ended by CR LF.
inline constexpr const char* kUpdateFailedNoteName = "orvex-update-failed.txt";
// One line per failed move, appended by the move script: "move <name>: try
// <n> failed".
inline constexpr const char* kUpdateRetriesNoteName = "orvex-update-retries.txt";

// True when `text` can be written into a script between double quotes as it
// is: no '%' (expanded as a variable, twice under call), no '"' (ends the
// quoting) and no control byte (CR and LF end the command line, and a line
// after them would run as a command of its own). "" is safe.
bool batch_safe_text(const std::string& text);

// The twelve lines that open both scripts: echo off, UTF-8, into the
// script's own folder, then a look for process `pid` about once a second
// until it is gone or 120 looks have passed.
std::string windows_batch_wait(std::uint64_t pid);

// The lines that close both scripts: start `program` again (in its own
// folder when its path has one; a program at a root keeps the separator,
// "C:\" or "\"), then the script ends and deletes its file. An empty
// `program` gives only the last line. `program` must already be
// batch-safe: the script builders check it.
std::string windows_batch_start(const std::string& program);

// Waits for the game, runs `setup` silently for this user or for all users
// (into `install_folder` when it is not empty), notes a non-zero exit code
// in kUpdateFailedNoteName, deletes `setup` and starts `program` again
// whatever the setup did. "" when `setup` is empty or a path is not
// batch-safe: no script is to be written then.
std::string windows_setup_script(const std::string& setup, bool for_all_users, std::uint64_t pid,
                                 const std::string& program, const std::string& install_folder);

// Waits for the game, then swaps `installed` (moved aside to `installed` +
// ".old") for `new_copy`. The `carried` entries of the installed copy go
// into the new copy first; entries that are no plain entry name
// ("saves/old", "..") are left out. A move is tried up to 7 times, each
// failure noted in kUpdateRetriesNoteName. When a move fails, or an old copy
// from an earlier try is still there, everything goes back where it was and
// kUpdateFailedNoteName is written. `program` is started again either way.
// "" when a folder is empty or a folder, the program or a taken entry is
// not batch-safe, or a folder or a taken entry holds a '^' (the moves go
// through call, which doubles it).
std::string windows_move_script(const std::string& new_copy, const std::string& installed, std::uint64_t pid,
                                const std::string& program, const std::vector<std::string>& carried);

} // namespace orvex

#endif
