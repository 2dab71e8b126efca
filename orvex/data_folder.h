#ifndef ORVEX_DATA_FOLDER_H
#define ORVEX_DATA_FOLDER_H

#include "orvex/data_game.h"

#include <string>

namespace orvex {

// Where a game's data folder is, as found from its usual folder.
struct DataFolderLocation {
    std::string folder;
    // The usual folder's "data-folder.txt" named the folder.
    bool pointed = false;
    // Why the folder cannot be used, worded for the player; empty when it can.
    // Only a pointed folder is checked.
    std::string problem;
};

// The usual folder, unless the first line of its "data-folder.txt" (trailing
// blanks, CR and LF cut) names another folder; that folder is then checked.
// Never fails: an unreadable or empty pointer means no pointer.
DataFolderLocation locate_data_folder(const std::string& usual, const DataGame& game);

// The first problem of: not a folder, no "kv3-data-folder.txt" marker, cannot
// be written. Empty when the folder is fine; leaves no probe file behind.
std::string verify_data_folder(const std::string& folder, const DataGame& game);

// "The <name> data folder. Leave this file here.\n"
std::string data_marker_text(const DataGame& game);

// Writes the text whole (truncating, no newline translation); true when the
// stream reports no failure after the flush.
bool write_small_text(const std::string& path, const std::string& text);

// The usual folder to use from now on. Moving an older family folder into
// place is not built yet: the text comes back unchanged.
std::string settle_usual_folder(const std::string& usual, const DataGame& game, bool move);

} // namespace orvex

#endif
