// Putting a staged new copy of a game in place of the installed one, inside
// a game's folder or as a whole folder in the games folder, so that a
// failure leaves the installed copy and a stop at any moment can be put back.
#ifndef GAMES_INSTALL_SWAP_IN_H
#define GAMES_INSTALL_SWAP_IN_H

#include <filesystem>
#include <string>
#include <vector>

namespace sdlfe::games {

// One swap's moves so far, kept so that a failure can undo them.
struct SwapMoves {
    std::vector<std::filesystem::path> moved_in = {};   // from part into folder, in order
    std::filesystem::path folder = {};                  // the game's folder
    std::filesystem::path part = {};                    // folder / ".rewrought-part"
    std::vector<std::filesystem::path> moved_out = {};  // from folder into old, in order
    std::filesystem::path old = {};                     // folder / ".rewrought-old"
    // The player's entries inside folders the copy ships, moved from old
    // into the new copy's folders in the folder (relative paths).
    std::vector<std::filesystem::path> moved_across = {};
};

// Puts the copy staged in `folder`/.rewrought-part in place of the one in
// `folder`. True when the new copy is in place; else false with `error` set
// and the installed copy as it was.
bool swap_in(const std::filesystem::path& folder, int game, std::string* error);

// Moves back what a failed swap moved. `.rewrought-old` goes only when
// nothing but its marker is left in it.
void undo_swap(const SwapMoves& moves);

// Finishes or undoes a swap into `folder` that a crash cut short, from the
// journal in its `.rewrought-old`, and removes the work folders it left.
void put_back_swap(const std::filesystem::path& folder, int game);

// How a removal inside a folder ended.
enum class FolderRemoval {
    done,          // every named entry is gone
    in_the_way,    // "<folder>/.rewrought-old" is there still: nothing was done
    not_marked,    // the work folder and its journal could not be written: nothing was done
    not_moved,     // an entry could not be moved out (the error says why): all moved back
    not_all_gone,  // all moved out, but `left` (and what else stayed) could not be removed
};

// Takes the entries `names` (paths relative to `folder`, the install record
// first) out of the folder. They are moved into its `.rewrought-old` under
// the swap's journal, so that a stop at any moment is put back, or finished
// once everything was moved, by put_back_swap; then that work folder goes.
// What is not named, even inside a named entry's folder, is never touched.
FolderRemoval remove_from_folder(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& names,
                                 std::error_code& ec, std::string& left);

// put_back_swap for a folder named by a text, when its
// "rewrought-game-folder.txt" names the game.
void put_back_swap_in_folder(const std::string& folder, int game);

// Puts the copy staged in `staged` in place of the game's copy in the games
// folder, carrying the player's entries of the installed copy into it first.
// True when the new copy is in place; else false with `error` set.
bool carry_into_new_copy(const std::string& games_folder, int game, const std::filesystem::path& staged,
                         std::string* error);

// A carry cut short between its two renames leaves the installed copy only
// in "<games folder>/.<key>.old": renames it back when "<games folder>/<key>"
// holds no copy of the game. False with `error` set when an aside copy is
// there that could not go back.
bool put_back_carry(const std::string& games_folder, int game, std::string* error);

} // namespace sdlfe::games

#endif
