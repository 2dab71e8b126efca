// The report of an update this game installed, "orvex-updated.txt" in the
// game's user folder: written by the apply step, read once by the next start.
#ifndef ORVEX_UPDATE_NOTES_UPDATE_REPORT_H
#define ORVEX_UPDATE_NOTES_UPDATE_REPORT_H

#include <string>

namespace orvex {

inline constexpr const char* kUpdateReportName = "orvex-updated.txt";

struct UpdateReport {
    std::string from;    // the version before the update
    std::string to;      // the version installed
    std::string counts;  // where the install count goes; read back only when it begins "https://"
    bool github = false; // the update came from a release home of the GitHub kind, else from a mirror
    std::string agent;   // set by the writer's caller; reading keeps only "launcher"
};

// Makes `folder` (and its parents) and writes the report in place,
// replacing an earlier one:
//   # An update this game installed, reported once by its next start (orvex-setup-kit)
//   from=<from>
//   to=<to>
//   src=github | src=mirror
//   counts=<counts>
//   agent=<agent>        (only when agent is not empty)
// False for an empty folder, for a value holding a line break or another
// control byte (nothing is written: it would forge a line of its own), or
// when the file could not be created and written whole.
bool write_update_report(const std::string& folder, const UpdateReport& report);

// Reads the report into *report and removes the file: a report is read
// once. False with *report untouched when there is none or it cannot be read
// (a FIFO under its name is never waited on); otherwise *report is cleared,
// filled from its lines (a later line of a key wins), and the result is
// whether it names the version installed (a "to=" line with a value).
bool read_update_report(const std::string& folder, UpdateReport* report);

} // namespace orvex

#endif
