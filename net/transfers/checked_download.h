// The one road by which a release asset reaches the computer: from the
// release's homes in turn, each home's SHA256SUMS fetched and its signature
// checked against the trusted keys, the file downloaded with resume and its
// SHA-256 compared with the SHA256SUMS line.
#ifndef NET_TRANSFERS_CHECKED_DOWNLOAD_H
#define NET_TRANSFERS_CHECKED_DOWNLOAD_H

#include "net/transfers/download.h"
#include "net/homes/release_records.h"

#include <string>

namespace sdlfe {

enum class DownloadCode : int {
    ok = 0,
    canceled = 1,
    no_sums = 2,
    sums_not_fetched = 3,
    no_sums_line = 4,
    stopped = 5,
    mismatch = 6,
    sums_not_trusted = 7,
};

// The code's name for log lines: "ok", "no SHA256SUMS", ...
const char* download_code_name(DownloadCode code);

struct CheckedDownload {
    DownloadCode code = DownloadCode::stopped;
    std::string sha256;    // on ok: the kept file's SHA-256
    std::string detail;    // why: curl's error, the ask's error or the trust text
    std::string expected;  // on mismatch: what the SHA256SUMS line says
    std::string found;     // on mismatch: what arrived
    bool first_home = false;  // on ok: from the release's own home, the primary one
};

// One home's SHA256SUMS during one checked download; fetched at most once.
struct HomeSums {
    bool asked = false;
    DownloadCode state = DownloadCode::ok;  // ok, no_sums, sums_not_fetched, no_sums_line, sums_not_trusted
    std::string line;                       // the asset's SHA-256 from this home, when ok
    std::string error;
};

// Downloads the asset named `asset_name` of `release` into `target`, home
// by home, and keeps it only when its SHA-256 matches a SHA256SUMS line that
// a trusted key signed (or that a home allowed unsigned sums gave). A home
// without a usable line of its own may still serve the file when the other
// homes' lines agree. `progress` (may be empty) hears the download and one
// final (1.0, size, true) call; false cancels. `purpose` starts the log
// lines ("games download"). The file is downloaded and checked as `target`
// + ".part", which replaces `target` only on ok; on every other result an
// earlier `target` is left as it was and no ".part" remains.
CheckedDownload download_checked(const upgrades::update::Release& release, const std::string& asset_name,
                                 const std::string& target, const DownloadProgress& progress, bool allow_file,
                                 const std::string& purpose);

// The same for callers that hold the asset record.
CheckedDownload download_checked(const upgrades::update::Release& release, const upgrades::update::Asset& asset,
                                 const std::string& target, const DownloadProgress& progress, bool allow_file,
                                 const std::string& purpose);

// Logs a failed result and gives the player's words for it.
std::string download_failure_text(const CheckedDownload& result, const std::string& asset_name);

}  // namespace sdlfe

#endif  // NET_TRANSFERS_CHECKED_DOWNLOAD_H
