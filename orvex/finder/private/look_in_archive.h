// For the file finder and its tests only.
#ifndef ORVEX_FINDER_PRIVATE_LOOK_IN_ARCHIVE_H
#define ORVEX_FINDER_PRIVATE_LOOK_IN_ARCHIVE_H

#include "orvex/archive/archive_reader.h"
#include "orvex/finder/found.h"
#include "orvex/finder/private/walk.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvex {

// Goes once, front to back, through the members of the archive that
// `reader` has open (before its first member) and offers what the game's
// hooks accept to `walk`: probe files as members (an installed copy, or a
// disc's files packed loose), disc images (.iso, .bin, .img, read as a
// stream, only their top folder), CUE sheets naming such images (for their
// audio tracks), and archives as members, looked through the same way down
// to `depth` 4 (at most four archives below the picked one). `path` is the
// picked archive's path, the `where` of every candidate; `items` the
// archives passed through to reach `reader`, outermost first. The images'
// candidates wait until the last member, when every sheet is known; what
// the sheets keep and give to images counts against the scan's budgets
// (walk.kept_sheets, walk.given_tracks), and past them they are left out.
// Each member costs one progress call; where moving past a member's unread
// rest unpacks it (ArchiveReader::skip_unpacks) that rest is read through
// Walk::watched, which asks again every 4 MiB. A cancel stops the look
// before the next member (its waiting images are still offered). Nothing is
// written to disk.
//
// Report lines (through Walk::add_report_line): "an installed copy at " or
// "a disc's files at " and the folder or "the top"; a refused probe file's
// name, ": " and the reason; an image's name, ": a disc image labelled \""
// label "\"" and, when refused, ", but " and the reason; "into " and the
// name of a member opened as an archive; once for each budget, when it is
// spent, the sheet's name, ": left out with every CUE sheet after it", or
// the image's name, ": audio tracks of its CUE sheets left out", then "; a
// scan keeps no more than 256 CUE sheets, 4096 tracks and 4 MiB of them".
void look_in_archive(ArchiveReader& reader, const std::string& path, const std::vector<FoundItem>& items,
                     int depth, Walk& walk);

// The current member of `reader` from its first byte, read in pieces of
// 65,536 bytes until a read gives none (the end, or damage) or more than
// `limit` bytes have come: a longer member arrives cut, longer than `limit`
// by at most one piece, so its size shows from the count.
std::vector<unsigned char> read_member(ArchiveReader& reader, std::uint64_t limit);

} // namespace orvex

#endif
