// The rolling history of update runs, "update.log" in the game's user
// folder, as the player may read it: one line per entry, each behind a local
// time stamp, the first line of a run marked "== ".
#ifndef ORVEX_UPDATE_NOTES_UPDATE_LOG_H
#define ORVEX_UPDATE_NOTES_UPDATE_LOG_H

#include <cstddef>
#include <string>
#include <vector>

namespace orvex {

inline constexpr const char* kUpdateLogName = "update.log";

// Appends one line to the log in `folder` (made with its parents when
// missing): "%Y-%m-%d %H:%M:%S " by the local clock, "== " when the entry
// starts a run, then `text` with every CR and LF turned into a blank. The log
// keeps the last 5 runs and at most 200 lines (keep_log_tail), and never more
// than its reader reads back (read_file_text's bound): the oldest lines go
// first. It is replaced in one step through "update.log.new".
// False, with the log as it was and no work file left, for an empty folder,
// a log that is there but cannot be read (it is never taken for an empty
// one), an entry too long for the log alone, or a failed write or rename.
bool append_update_log(const std::string& folder, const std::string& text, bool starts_run);

// The tail of a log worth keeping: from the `runs`-th line from the end that
// starts a run ("== " right behind the 20-byte time stamp) to the end, but
// no more than the last `most_lines`; the last `most_lines` (or all) when
// fewer lines start a run. A `runs` of 0 bounds only the lines.
std::vector<std::string> keep_log_tail(const std::vector<std::string>& lines, std::size_t runs,
                                       std::size_t most_lines);

} // namespace orvex

#endif
