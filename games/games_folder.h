#ifndef GAMES_GAMES_FOLDER_H
#define GAMES_GAMES_FOLDER_H

#include <string>

namespace sdlfe::games {

// Where the launcher's games go by default: KV3_GAMES_DIR when it is set
// (even to an empty text); else nothing in a hidden run; else the "games"
// folder in the data home's "Hexfall" folder (XDG_DATA_HOME, else
// ~/.local/share), empty without a data home. Nothing is created.
std::string default_games_folder(bool hidden);

} // namespace sdlfe::games

#endif
