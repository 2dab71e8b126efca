// How a game built on the kit describes its original files to the file
// finder: which files identify them and the game's own test of each. The
// finder only finds files and hands their bytes over; whether a file is the
// game's, of which version and how good a candidate it is, the game decides.
#ifndef ORVEX_FINDER_FILE_PROBES_H
#define ORVEX_FINDER_FILE_PROBES_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvex {

// A check hook's answer about one candidate file.
struct ProbeVerdict {
    // The key of the game whose file this is; empty refuses the file.
    std::string game;
    // The version of the game's files, as the hook tells it; may be empty.
    std::string version;
    // How good the candidate is; the finder keeps the best (Walk::keep_best).
    std::int32_t score = 0;
    // For a refused file, the reason in the player's words; an empty one is
    // not reported.
    std::string why_not;
};

// One file that identifies the game's files.
struct FileProbe {
    // 0: a file of an installed copy of the game; 1: a file of its disc.
    std::uint32_t where = 0;
    // The path below the top of the installed copy or the disc, '/' between
    // its parts, in lower case ("data/intro.dat"). In archives the finder
    // lower-cases the names it meets and compares them byte for byte, so a
    // name with capitals never matches there.
    std::string name;
    // The largest size the file may have, in bytes; it bounds how much of a
    // candidate is read.
    std::uint64_t largest = 0;
    // The game's test of a candidate's bytes. Every probe carries one: the
    // finder calls it without looking, and only for a file that is there.
    std::function<ProbeVerdict(const std::vector<unsigned char>& bytes)> check;
};

// A game's probes, and the names of files that stand for their folder.
struct FileProbes {
    // Tried in this order.
    std::vector<FileProbe> probes;
    // Single lower-case file names (the game's program, say): a picked file
    // of such a name makes the finder scan the folder that holds it.
    std::vector<std::string> markers;
};

} // namespace orvex

#endif
