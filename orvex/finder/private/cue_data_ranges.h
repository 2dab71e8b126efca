// For the file finder and its tests only.
#ifndef ORVEX_FINDER_PRIVATE_CUE_DATA_RANGES_H
#define ORVEX_FINDER_PRIVATE_CUE_DATA_RANGES_H

#include <cstdint>
#include <string>
#include <vector>

namespace orvex {

// One track of a CUE sheet found inside an archive, as the walk needs it.
struct CueEntry {
    // The name of the FILE line in force, exactly the bytes between that
    // line's first and last double quote; empty when none came before, it
    // was not quoted, or it was longer than 4,096 bytes.
    std::string file;
    // The number after TRACK (TRACK 02 gives 2); 0 when it is no number or
    // does not fit an int.
    int track = 0;
    // Where the track's INDEX 01 begins in `file`: its time in CD frames
    // times 2352; 0 until an INDEX 01 sets it. Not bounded: an odd time
    // gives a negative value or one past the file's end.
    std::int64_t start = 0;
    // The track's mode is audio, in any case.
    bool audio = false;
};

// The tracks of a sheet's text, one per TRACK line in the sheet's order, up
// to the 99 a CD can hold (reading stops at a 100th). Lenient: it never
// fails, knows only FILE, TRACK and INDEX (in any case), and checks no
// value; an odd text gives fewer or emptier entries. Only INDEX 01 counts,
// and only with a time of three whole numbers "m:s:f" that each fit an int;
// a later one for the same track wins.
std::vector<CueEntry> cue_data_ranges(const std::string& text);

} // namespace orvex

#endif
