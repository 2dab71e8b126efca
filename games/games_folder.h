#ifndef GAMES_GAMES_FOLDER_H
#define GAMES_GAMES_FOLDER_H

#include "upgrades/install_marker.h"

#include <string>

// The launcher's games folder and each game's folder: where they are, their
// marker files, and which folders the launcher may take, fill or remove.
// `i` is a game's index in this run's games table; a refusal comes back as
// false with the words in `message`, the folder text in them as given.
namespace sdlfe::games {

// The data home of the games folder and the desktop trash: XDG_DATA_HOME
// when set and not empty, else ~/.local/share by HOME; empty without either.
std::string data_home();

// Where the launcher's games go by default: KV3_GAMES_DIR when it is set
// (even to an empty text); else nothing in a hidden run; else the "games"
// folder in the data home's "Hexfall" folder (XDG_DATA_HOME, else
// ~/.local/share), empty without a data home. Nothing is created.
std::string default_games_folder(bool hidden);

// Moves the games of the older default place (<data home>/Tallowsoft/
// Hexfall/games) into `games_folder` once, re-rooting the paths in the
// config file. Gives the folder to use: the older one when the move failed.
// Nothing happens for an empty folder or when KV3_GAMES_DIR is set.
std::string move_games_folder(const std::string& games_folder, const std::string& config_file);

// The family folder of game `i`: $KV3_GAMES_DIR/<name> (empty when that is
// set but empty); nothing in a hidden run; beside the portable folder in
// portable use; else in the kit's family folder, whose note goes to `note`.
std::string games_folder_of_game(int i, bool hidden, std::string* note);

// Records the games folder's parent as the family folder in the kit's root
// record, when it is one and the record names another.
void record_family_folder(const std::string& games_folder, bool hidden);

// Makes `folder` a games folder (creating it, writing "rewrought-games.txt")
// unless it holds files that are not the launcher's.
bool make_games_folder(const std::string& folder, std::string& message);

// Makes `folder` game `i`'s own folder ("rewrought-game-folder.txt" naming
// it), or accepts it when it is that already.
bool make_game_folder(const std::string& folder, int i, std::string& message);

// Whether a copy of game `i` may be installed into or updated in `folder`.
bool folder_fits(const std::string& folder, int i, std::string& message);

// The folder's "rewrought-game-folder.txt" holds "game=<key>" and a line
// end.
bool folder_names_game(const std::string& folder, int i);

// The folder holds the launcher's install record of game `i`.
bool holds_copy_of(const std::string& folder, int i);

// Where game `i`'s copy sits under `base`: the base itself, <base>/<key> or
// <base>/.rewrought-older, the first holding its install record, else the
// base. Empty for an empty base.
std::string copy_folder_of(const std::string& base, int i);

// The folder to install game `i` into when the player picked `folder`: the
// folder itself when it is missing, empty or already that game's folder,
// else <folder>/<name>.
std::string install_folder_in(const std::string& folder, int i);

// Reads game `i`'s install record under `base` (copy_folder_of) and finds
// its program; false when either is missing. Fills what is given.
bool read_install_record(const std::string& base, int i, upgrades::update::InstallMarker* record,
                         std::string* program);

// The folder is empty, or holds a "user-data" folder and only the family's
// own small files beside it.
bool holds_only_user_data(const std::string& folder);

// The entry belongs to a game's folder rather than to the copy in it, so a
// swap or a removal leaves it alone.
bool is_kept_name(const std::string& name);

// Removes a game's folder that a removal left holding only its markers.
void remove_emptied_folder(const std::string& folder);

} // namespace sdlfe::games

#endif
