// Comparing a folder with its manifest.
#ifndef ORVEX_CHECKS_FILES_CHECK_H
#define ORVEX_CHECKS_FILES_CHECK_H

#include "orvex/files/copies/leave_out.h"
#include "orvex/checks/manifest.h"

#include <string>
#include <vector>

namespace orvex {

struct FilesCheck {
    bool found = false;      // the folder has a manifest that is a regular file
    bool cancelled = false;  // progress said stop; the rest is what was checked
    int matched = 0;         // listed files whose content still has its digest
    std::vector<std::string> missing;    // listed names that are not regular files now
    std::vector<std::string> differing;  // listed names with other content, or unreadable
    std::string error;                   // why the manifest could not be used
};

// Checks every file the manifest of `folder` lists, in manifest order.
// Entries whose own name matches `leave_out` or else `more_leave_out` are
// not checked but still counted for progress. Files the manifest does not
// list are not looked at. A folder without a manifest gives `found` false
// and no error. `progress` hears of each file once it is done, and between
// the 1 MiB pieces of a larger one (the count of those done so far, and the
// name being read); a stop there leaves that file out of the counts. Only
// regular files are read: a FIFO or a device under a listed name is
// neither waited on nor read, and counts as missing.
FilesCheck check_files(const std::string& folder, const std::vector<LeaveOut>& leave_out,
                       const FilesProgress& progress, const std::vector<LeaveOut>& more_leave_out);

}  // namespace orvex

#endif  // ORVEX_CHECKS_FILES_CHECK_H
