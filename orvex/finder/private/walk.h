// For the file finder and its tests only.
#ifndef ORVEX_FINDER_PRIVATE_WALK_H
#define ORVEX_FINDER_PRIVATE_WALK_H

#include "orvex/archive/archive_reader.h"
#include "orvex/archive/byte_reader.h"
#include "orvex/finder/file_probes.h"
#include "orvex/finder/found.h"
#include "orvex/finder/private/sheet_budget.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace orvex {

// The report is kept in the answer and shown to the player, and an
// archive's member names go into it: it holds at most this many lines of
// at most this many bytes each (the two leading spaces and the line feed
// not counted), and one more line that says the rest was left out.
inline constexpr std::size_t kMostReportLines = 200;
inline constexpr std::size_t kMostReportLineBytes = 300;

// The working record of one scan, carried through the scan, its looks into
// archives and the stream readers that report progress.
struct Walk {
    // The game's probes and markers; not owned.
    const FileProbes* probes = nullptr;
    // The best candidate so far.
    Found best;
    // The report, line by line.
    std::string report;
    // (progress through the archive, 0.0 to 1.0; the name being read); false
    // asks to stop. May be empty.
    std::function<bool(double fraction, const std::string& name)> progress;
    // The archive file being read, for the progress fraction; not owned.
    ArchiveReader* archive = nullptr;
    // That archive file's size in bytes, never 0.
    std::uint64_t total = 1;
    // A progress call returned false: every look and watched stream stops.
    bool cancelled = false;
    // What a progress call threw inside a watched stream. Such a call may
    // run inside libarchive's read callback, which C frames would have to
    // unwind through: it is caught there, taken as a cancel, and thrown
    // again by the scan once the readers are back.
    std::exception_ptr thrown;
    // The highest fraction reported so far.
    double shown = 0.0;
    // The report's lines so far, the one that tells of left-out lines too.
    std::size_t report_lines = 0;
    // What the looks into archives keep of CUE sheets, and what those
    // sheets give to disc images as audio tracks, for the whole scan.
    SheetBudget kept_sheets;
    SheetBudget given_tracks;

    // Makes `best` a whole copy of `candidate` when the candidate ranks
    // higher: nothing found ranks 0, an installed copy its score + 1, a
    // disc's files their score, so an installed copy beats a disc of the
    // same score. Equal ranks keep the earlier candidate; a new `best`
    // therefore gives way only to a rank of 1 or more.
    void keep_best(const Found& candidate);

    // Adds one line to the report: two spaces, `text` with each control byte
    // (below 0x20, 0x7F) written as '?', a line feed. Names from archives
    // and labels from discs go into it, and none may forge a line. A text
    // longer than kMostReportLineBytes keeps its head and its tail, with
    // "..." between, cut between UTF-8 characters: a long member name still
    // shows its end and the reason after it. After kMostReportLines lines
    // one more says "more lines are left out", and nothing is added after.
    void add_report_line(std::string_view text);

    // The progress through the archive file to report now: its packed
    // bytes read over `total`, at most 1.0, and never less than an earlier
    // report (`shown`, which it keeps; 0.0 at first and without an
    // archive): the readers of a zip or a 7z read its index at its end
    // before they go back to its members.
    double fraction();

    // `reader` as it is, but a long read reports progress and can be
    // cancelled. The room asked for is counted (over all copies, not the
    // bytes that came); a call that would take the count past 4 MiB - 1
    // reports instead of being counted and starts the count again: with
    // 65,536-byte calls the 64th reports, then every 64th after it. A report
    // with `cancelled` set, or one that `progress` answers false (which sets
    // `cancelled`) or throws from (kept in `thrown`, `cancelled` set), gives
    // -1 without calling `reader`. It reports fraction(). The reader points
    // at this Walk, which must outlive it.
    ByteReader watched(ByteReader reader, const std::string& name);
};

} // namespace orvex

#endif
