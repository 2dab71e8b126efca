// Where a scan found a game's original files, and how to reach them. The
// setup window hands the whole record to the game's install hook, so every
// field is part of what the kit tells the game, also those the kit itself
// never reads again. Copies are whole; a moved-from record keeps no texts or
// lists.
#ifndef ORVEX_FINDER_FOUND_H
#define ORVEX_FINDER_FOUND_H

#include <cstdint>
#include <string>
#include <vector>

namespace orvex {

// One container to pass through on the way to the found files.
struct FoundItem {
    // 0: an archive member opened as an archive; 1: a disc image member with
    // 2048-byte sectors; 2: one with raw 2352-byte sectors.
    std::int32_t kind = 0;
    // The member's path in the container holding it, '/' between its parts.
    std::string name;
    // Where the 2048 bytes of user data begin in each sector: 16 or 24 for
    // kind 2, 0 for kind 1, 16 for kind 0.
    std::int32_t data_offset = 16;
};

// A scan's answer.
struct Found {
    // 0: nothing found; 1: an installed copy; 2: a disc's files.
    std::uint32_t kind = 0;
    // The accepting verdict's game key and score.
    std::string game;
    std::int32_t score = 0;
    // The path the scan looked at (the picked path, or the folder of a
    // picked marker file); set in every answer, also when nothing was found.
    std::string where;
    // The containers below `where`, outermost first: archives inside
    // archives and, last, a disc image member. Empty when the files lie in
    // `where` or among the members of the archive at `where`.
    std::vector<FoundItem> items;
    // For files found as archive members: the member path of their folder
    // with its closing '/', letters as the archive writes them; empty for
    // the top of the archive.
    std::string inner_folder;
    // Found straight in a folder or in a disc image opened as a file.
    bool direct = false;
    // The accepting verdict's version.
    std::string version;
    // For a disc image inside an archive: its volume label.
    std::string label;
    // One entry per audio track of the disc's CUE sheet, in the sheet's
    // order: the track's file, its number, and its first byte in that file
    // (the INDEX 01 frame times 2352). The three lists are equally long.
    std::vector<std::string> audio_files;
    std::vector<std::int32_t> audio_tracks;
    std::vector<std::uint64_t> audio_offsets;
    // For a disc image inside an archive: the image member's path, where its
    // user data begin in each sector (as FoundItem::data_offset) and whether
    // its sectors are raw 2352-byte ones.
    std::string image_member;
    std::int32_t data_offset = 16;
    bool raw = false;
    // The report to the player: one line per thing worth telling, each
    // beginning with two spaces and ending with a line feed.
    std::string report;
    // The scan was stopped through its progress callback; `kind` is then 0.
    bool cancelled = false;
};

} // namespace orvex

#endif
