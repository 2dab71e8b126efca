// The kit's reader of a CUE sheet on disk: the tracks of a CD image, their
// modes, files and starts, checked as the disc image reader and the CD audio
// writer rely on them.
#ifndef ORVEX_FINDER_CUE_SHEET_H
#define ORVEX_FINDER_CUE_SHEET_H

#include <cstdint>
#include <string>
#include <vector>

namespace orvex {

// One track of a sheet. Starts are in CD frames (2352-byte sectors, 75 to
// the second); the users multiply by their image's sector size.
struct CueTrack {
    // The number after TRACK (TRACK 01 gives 1); 0 when it does not read as
    // a number that fits an int.
    int number = 0;
    // The mode is AUDIO.
    bool audio = false;
    // The mode word upper-cased (AUDIO, MODE1/2352, MODE2/2352, ...); empty
    // when the line has none or its number did not read.
    std::string mode;
    // The name of the FILE line in force, as the sheet writes it (as a rule
    // relative to the sheet's folder; the users resolve it). A name longer
    // than 4,096 bytes reads as none.
    std::string file;
    // The starts of INDEX 00 and INDEX 01, or -1 when the sheet gives none.
    std::int64_t index00 = -1;
    std::int64_t index01 = -1;
};

// Reads the sheet at `path` into `tracks` (emptied first), in the order of
// its TRACK lines. True when it was read and every track has an INDEX 01
// and a file; `error` is then left alone. False with `error` set to one of:
//   "cannot open " path: no regular file of at most 1 MiB could be read
//       there (a FIFO is never waited on, a device never read);
//   "bad INDEX in " path: an INDEX line after the first TRACK has no time
//       "m:s:f" of numbers that fit an int, with seconds at most 59, frames
//       at most 74 and a start not below 0;
//   "too many tracks in " path: more than the 99 tracks of a CD;
//   "no tracks in " path: no TRACK line;
//   "track " N " has no INDEX 01 or FILE": the first such track.
// On false `tracks` holds what was read before the refusal.
bool parse_cue(const std::string& path, std::vector<CueTrack>& tracks, std::string& error);

} // namespace orvex

#endif
