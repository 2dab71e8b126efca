#ifndef ORVEX_DATA_DATA_FOLDER_H
#define ORVEX_DATA_DATA_FOLDER_H

#include "orvex/data/data_game.h"

#include <cstdint>
#include <string>

namespace orvex {

// The files of the data-folder code; the same names for every game.
// The pointer in a game's usual folder: the data folder's path and LF.
inline constexpr const char* data_pointer_name = "data-folder.txt";
// The marker of a data folder that is not its game's usual folder.
inline constexpr const char* data_marker_name = "kv3-data-folder.txt";
// The marker of a destination that a data move is still copying into.
inline constexpr const char* data_copying_name = "kv3-data-copying.txt";
inline constexpr const char* data_copying_text = "A copy of the player's data is not finished here.\n";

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

// True for names that are not content of a data folder: the pointer, the
// marker and the copying marker, names ending in ".log" (case counts),
// ".DS_Store", "Thumbs.db" and "desktop.ini" in any case, and what a killed
// pointer switch or write probe left ("data-folder.txt.new", ".write-test.*",
// ".orvex-write-probe.*").
bool ignored_in_data_folder(const std::string& name);

// True when the folder's own entries hold one that is not ignored. A folder
// that cannot be listed (a missing one too) holds files.
bool holds_files(const std::string& folder);

// A count a host may point at (tests do) to stand for the free bytes of a
// data move's destination; null by default.
std::uint64_t*& free_space_override();

} // namespace orvex

#endif
