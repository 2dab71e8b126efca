#ifndef ORVEX_FILES_COPIES_COPY_FOLDER_H
#define ORVEX_FILES_COPIES_COPY_FOLDER_H

#include "orvex/files/copies/leave_out.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvex {

// Called with the bytes copied so far, the bytes of the whole copy and the
// relative name ('/' between its parts) of the file being copied, or "" in
// the last call after a complete copy. False cancels the copy.
using CopyProgress = std::function<bool(std::uint64_t done, std::uint64_t total, const std::string& name)>;

struct CopyResult {
    bool ok = false;
    bool cancelled = false;
    // The free-space test failed; `needed` (margin included) and `available`
    // are set only then.
    bool no_room = false;
    std::int32_t files = 0;
    std::uint64_t bytes = 0;
    std::uint64_t needed = 0;
    std::uint64_t available = 0;
    // Empty on success, else a short lower-case text.
    std::string message;
};

// Copies the tree at `from` into the new folder `to`, which is made here and
// must not exist, not even as an empty folder. Files matched by `rules`, and
// files whose relative name is not plain (a ':' or a control byte in it),
// are left out; links are followed, but never back up the tree; folders more
// than 16 levels down are passed over; more than 200,000 files refuse the
// copy. Only the files' content is copied, and empty folders are not. Room
// for everything plus the free-space margin is checked before the first
// byte is written. `progress` (may be empty) is called before each file,
// every 8 MiB within one, and once at the end. On any failure after `to`
// was made, all of it is removed again; a folder that was there before is
// never touched.
CopyResult copy_folder(const std::string& from, const std::string& to, const CopyProgress& progress,
                       const std::vector<LeaveOut>& rules);

} // namespace orvex

#endif
