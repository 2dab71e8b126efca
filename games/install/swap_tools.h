// The small tools the swap, the carry, the removal of a copy and the games
// discovery share: work folders, what a copy keeps as its own, checked
// copies.
#ifndef GAMES_INSTALL_SWAP_TOOLS_H
#define GAMES_INSTALL_SWAP_TOOLS_H

#include "games/work_folders.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace sdlfe::games {

// Removes a work folder, its marker last, so that a removal cut short still
// carries it. True when the folder is gone.
bool remove_work_folder(const std::filesystem::path& folder);

// Moves the copy in `folder` to `aside` for its removal, marked as a work
// folder first: a stop after the rename is then finished by the next
// put-back, never taken for an update's aside copy and put back. False with
// `ec` set, and the folder as it was, when it could not be moved.
bool move_aside_to_remove(const std::filesystem::path& folder, const std::filesystem::path& aside,
                          std::error_code& ec);

// Clears a leftover aside copy: one marked as a work folder, or one holding
// an install record. False with `error` set when something else is there
// or it could not go.
bool clear_aside(const std::filesystem::path& aside, std::string* error);

// The first thing left below `folder` (a file before the folders holding
// it), for naming what a removal could not take; empty when nothing is.
std::string first_left(const std::filesystem::path& folder);

// The names a swap moves out of or into `folder`, in that order: the install
// record first, then every entry but the folder's own names and the work
// markers.
std::vector<std::filesystem::path> move_list(const std::filesystem::path& folder);

// The copy in `copy` has a file list that parses and names at least one
// file: without one its files cannot be told from the player's.
bool has_file_list(const std::filesystem::path& copy);

// The entries of the copy in `copy` that it keeps as its own (the player's)
// when the new copy in `other` replaces it, in listing order: "install",
// "music", "video" and "user-data" always, and what its file list does not
// name.
std::vector<std::filesystem::path> folder_inventory(const std::filesystem::path& copy,
                                                    const std::filesystem::path& other);

// The player's entries inside the folders the copy in `copy` ships: the
// files, links and whole folders there that its file list does not name
// (relative paths with "/" between their parts; a folder that holds nothing
// listed is named whole, never with its contents). Empty without a usable
// file list.
std::vector<std::string> unlisted_in_shipped(const std::filesystem::path& copy);

// Both `installed` and `staged` hold a link at the relative `path`: a file
// list names no links, so the installed copy's link there is taken for the
// player's, yet the new copy ships it, and it is the program's.
bool both_ship_link(const std::filesystem::path& installed, const std::filesystem::path& staged,
                    const std::string& path);

// A folder (not a link to one) that holds nothing.
bool is_empty_real_folder(const std::filesystem::path& path);

// The entry names of a folder in listing order; none when it cannot be
// listed.
std::vector<std::filesystem::path> folder_entries(const std::filesystem::path& folder);

// Nothing stands at `path` inside `top`, and nothing on the way to it is
// other than a folder: a player's entry can be put there.
bool place_is_free(const std::filesystem::path& top, const std::filesystem::path& path);

// Relative path to the SHA-256 of each regular file below `top`; one entry
// with an empty path for a single file. Links are neither followed nor
// hashed.
std::map<std::string, std::string> hash_tree(const std::filesystem::path& top);

// Copies `source` (a file or a folder) to `target` through "<target>.part"
// and checks it by hashing both. True when `target` holds the checked copy;
// else false with `error` set (may be null) and no part left.
bool copy_verified(const std::filesystem::path& source, const std::filesystem::path& target, std::string* error);

} // namespace sdlfe::games

#endif
