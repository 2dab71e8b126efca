// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef STARTUP_READY_FILE_H
#define STARTUP_READY_FILE_H

#include <string>

namespace sdlfe {

// The game's side of the launcher's ready-file handshake. The launcher
// passes "--ready-file PATH" and waits for PATH to appear; meanwhile it logs
// the line the game keeps in PATH + ".status". Meant for the game's main
// thread; nothing guards this state.

// Arms the announcement for this path (an empty path: no launcher waits).
void set_ready_file(const std::string& path);

// Replaces the status line (written without a newline), or removes the
// status file for an empty text. The new line is written beside it and moved
// in, so the launcher reads the old line, no file, or the whole new line.
void write_status(const std::string& text);

// Called after a frame was presented: the first call for an armed path
// removes the status file, creates the ready file empty and logs it.
void first_frame_shown();

} // namespace sdlfe

#endif
