#ifndef GAMES_GAMES_FOLDER_H
#define GAMES_GAMES_FOLDER_H

#include <filesystem>
#include <string>

namespace sdlfe::games {

// Where the launcher's games go by default: KV3_GAMES_DIR when it is set
// (even to an empty text); else nothing in a hidden run; else the "games"
// folder in the data home's "Hexfall" folder (XDG_DATA_HOME, else
// ~/.local/share), empty without a data home. Nothing is created.
std::string default_games_folder(bool hidden);

// The folder's "rewrought-game-folder.txt" holds the line "game=<key>" of
// game `game`, line feed included.
bool folder_names_game(const std::string& folder, int game);

// The folder's "rewrought-game.txt" is a regular file and an install record
// of game `game`: the folder holds one whole copy of it.
bool holds_copy_of(const std::string& folder, int game);

// A name that belongs to a game's folder and not to the copy in it: the
// player's and the kit's entries and the swap's work folders.
bool is_kept_name(const std::filesystem::path& name);

} // namespace sdlfe::games

#endif
