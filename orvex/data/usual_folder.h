// Settling a game's usual data folder at start: an older-layout folder
// (under "Tallowsoft") is moved into the current place, a pointer is left
// behind for earlier versions, and the stored paths into moved folders are
// re-rooted.
#ifndef ORVEX_DATA_USUAL_FOLDER_H
#define ORVEX_DATA_USUAL_FOLDER_H

#include "orvex/data/data_game.h"

#include <string>

namespace orvex {

// The usual folder to use from now on. In portable use, or when there is no
// older folder, `usual` itself. With `move`, an older folder is renamed into
// `usual` (when `usual` is missing or empty); when that fails the older
// folder stays in use and is returned. Without `move`, a never-moved older
// folder is used where it is. Logs one line when it moved or failed.
std::string settle_usual_folder(const std::string& usual, const DataGame& game, bool move);

} // namespace orvex

#endif
