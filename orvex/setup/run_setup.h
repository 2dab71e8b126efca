// The kit's setup window: a game built on the kit calls run_setup when its
// original game files are missing, or when the player asks to set them up
// again. The call opens a window of its own, finds or asks for the player's
// copy, installs it on a job thread and returns when the player is done or
// closes the window.
#ifndef ORVEX_SETUP_RUN_SETUP_H
#define ORVEX_SETUP_RUN_SETUP_H

#include "orvex/sdl/theme/theme.h"
#include "orvex/setup/setup_records.h"

namespace orvex::sdl {

// The whole run, on the caller's thread, which must be the one that may use
// SDL video. Outcome 2 with the error when video or the window could not
// start, or when a game hook called on this thread threw (the error then
// begins "The game's own step failed: "); otherwise what the window's
// screens made of it. Every thread of the run is joined, and its work
// folders and download removed, before it returns. After a first setup (outcome 0 with a folder, no files in use
// before) the player's folder gets the first-setup note.
SetupResult run_setup(const Game& game, const Theme& theme, const SetupOptions& options);

} // namespace orvex::sdl

#endif
