// Moving a game's data folder to a folder of the player's choice (and back
// home), and removing the old copy once the data works from its new place.
// The data folder changes in one step only, when the usual folder's pointer
// is replaced; until then the old data is the data folder, and after it the
// new copy is complete and checked. The old copy stays until the player asks
// for its removal.
#ifndef ORVEX_DATA_DATA_MOVE_H
#define ORVEX_DATA_DATA_MOVE_H

#include "orvex/data/data_game.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvex {

// What a move to a destination would copy, and why it may not go ahead.
struct DataDestinationCheck {
    // Total size of the files a move would copy.
    std::uint64_t data_bytes = 0;
    // Bytes available to this user on the destination's drive.
    std::uint64_t free_bytes = 0;
    // How many files a move would copy.
    std::uint32_t files = 0;
    // Worded for the player; empty when the move may go ahead.
    std::string problem;
};

struct DataMoveResult {
    // The data folder now is the destination.
    bool moved = false;
    // The progress callback asked to stop.
    bool stopped = false;
    // Why the move failed, worded for the player.
    std::string message;
    // Relative names ('/' separators) of the files copied, in copy order.
    std::vector<std::string> copied;
    // Total size of the files copied and compared.
    std::uint64_t copied_bytes = 0;
};

// What removing the old copy did.
struct OldCopyRemoval {
    std::int32_t removed = 0;
    // Relative names of files whose removal failed.
    std::vector<std::string> kept;
    // Why nothing was removed; empty when the removal ran.
    std::string message;
};

// Called before each file with the fraction done and the file's relative
// name; false stops the move. May be empty.
using DataMoveProgress = std::function<bool(double, const std::string&)>;

// What a running move has written, for undoing it.
struct DataCopyUndo {
    std::string to;
    // Destination files the move created or overwrote.
    std::vector<std::string> written;
    // Folders the move created for the destination, outermost first.
    std::vector<std::string> made_folders;
    // The destination had no marker file before the move wrote one.
    bool marker_was_missing = false;
    // The move's result, whose copied list and byte count the undo empties.
    DataMoveResult* result = nullptr;
};

// Where a picked folder puts the data: the picked folder itself when it is
// missing, empty, the usual folder or already a data folder; else its
// `subfolder`, so that the data never lands among unrelated files.
std::string data_move_destination(const std::string& picked, const std::string& usual,
                                  const std::string& subfolder);

// The first problem of moving the data from `from` to `to`, with what the
// move would copy and the room there.
DataDestinationCheck check_data_destination(const std::string& from, const std::string& to,
                                            const std::string& usual, const DataGame& game);

// The files a move of `folder` copies, relative and sorted by bytes, their
// sizes added to `total`. The pointer, the markers and the logs at the top
// are left out. On a problem `error` is set (the list is then unfinished):
// a link to a folder, a special file or an unreadable entry refuses the move.
std::vector<std::string> list_data_files(const std::string& folder, std::uint64_t& total, std::string& error);

// Copies the data into `to`, compares every file, re-roots the config files'
// paths, switches the usual folder's pointer and checks the switch. Any
// failure before the switch took leaves the data where it was and removes
// what the move wrote; the source is never changed.
DataMoveResult move_data_folder(const std::string& from, const std::string& to, const std::string& usual,
                                const DataGame& game, const DataMoveProgress& progress);

// Removes what a move wrote into its destination (errors ignored).
void undo_data_copy(DataCopyUndo& undo);

// The folders of a list of relative names, each once, longest text first
// (so a folder always comes before its parents).
std::vector<std::string> folders_of(const std::vector<std::string>& names);

// Called right after the pointer switch, before it is checked; empty unless
// a host (a test) sets it.
std::function<void()>& after_switch_hook();

// Removes the old copy of moved data, once the data folder is the new one
// and the new copy holds every file of `copied`. The usual folder itself is
// never removed, and files in `old` that were not moved stay.
OldCopyRemoval adopt_data_copy(const std::string& old, const std::string& new_folder,
                               const std::vector<std::string>& copied, const std::string& usual,
                               const DataGame& game);

} // namespace orvex

#endif
