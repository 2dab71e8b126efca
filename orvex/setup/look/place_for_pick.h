// What a path the player picked for the game's original files stands for.
// Players often pick a program file or some other file inside an installed
// copy: such a file stands for its folder. A disc image, an archive or one
// of the game's marker files is looked at as it is.
#ifndef ORVEX_SETUP_LOOK_PLACE_FOR_PICK_H
#define ORVEX_SETUP_LOOK_PLACE_FOR_PICK_H

#include "orvex/setup/setup_records.h"

#include <string>

namespace orvex::sdl::detail {

// Sets `place` to where to look and `picked_item` to the file to hand on to
// the game's look_hook (empty for none). Anything but a regular file (a
// folder, a missing path) is the place itself. So is a file whose name,
// ASCII letters made small and other bytes kept, is one of the marker
// names, is longer than four bytes and ends in ".iso", ".cue", ".bin" or
// ".img", or is an archive's name. Any other file stands for its folder,
// and is the picked item when the game has a look_hook. Nothing is written.
void place_for_pick(const Game& game, const std::string& picked, std::string& place, std::string& picked_item);

} // namespace orvex::sdl::detail

#endif
