// The kit's file finder: where in a path the player picked (a folder, a
// disc image, an archive, or one of the game's marker files) the game's
// original files lie, as the game's own check hooks judge them.
#ifndef ORVEX_FINDER_SCAN_SOURCE_H
#define ORVEX_FINDER_SCAN_SOURCE_H

#include "orvex/finder/file_probes.h"
#include "orvex/finder/found.h"

#include <functional>
#include <string>

namespace orvex {

// Looks at `path` and answers with the best candidate the hooks of `probes`
// accepted and a report of what else it met. In order:
//   a regular file named like one of the markers stands for its folder;
//   a folder is searched for the installed copy's probe files (names found
//     part by part, ASCII letters folded); when one of them is there the
//     scan ends, accepted or not;
//   a folder, or a name ending in .iso, .cue, .bin or .img, is opened as a
//     disc (open_source) and searched for the disc's probe files; a disc
//     file larger than its probe's `largest` is passed over;
//   any other regular file, and an image that does not open as a disc, is
//     read as an archive (look_in_archive), once, front to back.
// Only the archive reports progress (per member, and every 4 MiB of a
// streamed member): `progress` (may be empty) gets the fraction of the
// archive file read, 0 to 1, and the member's name, and returning false
// cancels the scan: the answer then holds only `where`, the report so far
// and `cancelled`. The answer's `where` is the path scanned. Nothing is
// written anywhere. An exception from a check hook or from `progress`
// passes out once every reader and image is closed. A call keeps no state,
// and runs the hooks and `progress` on the calling thread.
//
// The report, line by line (two spaces first, a line feed last, each byte
// below 0x20 and 0x7F written as '?'): a refused probe file in a folder,
// its name, ": " and the reason; a refused disc file, the reason, or its
// name and " could not be read"; "not an archive this reads: " and the
// archive reader's reason; the archive reader's error after a damaged
// archive; and the lines of look_in_archive.
Found scan_source(const std::string& path, const FileProbes& probes,
                  const std::function<bool(double, const std::string&)>& progress);

} // namespace orvex

#endif
