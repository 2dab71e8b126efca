// The search for an installed copy of the game on this computer, made
// without the player's help when the setup window opens and on SEARCH
// AGAIN.
#ifndef ORVEX_SETUP_LOOK_INSTALLED_COPY_SEARCH_H
#define ORVEX_SETUP_LOOK_INSTALLED_COPY_SEARCH_H

#include "orvex/setup/setup_records.h"

#include <string>

namespace orvex::sdl::detail {

// A folder that holds a copy of this game, or an empty text. A game with a
// find_installed_hook answers for itself, whatever the answer; otherwise
// the places of installed_copy_places (the Game's `places` and
// `program_folder`) are scanned with the game's probes in their order, and
// the first that holds this game is the answer: the candidate folder itself,
// not where in it the scan found the files. Later candidates are not
// scanned. It blocks until done, reports no progress and cannot be stopped;
// exceptions of the hook, the places or a probe's check pass out.
std::string find_installed_copy(const Game& game, const std::string& program_folder);

} // namespace orvex::sdl::detail

#endif
