// The kit's download of a newer release that the update check found: the
// package is taken only when a home's checksums are signed by one of the
// game's own keys and list the package's exact SHA-256.
#ifndef ORVEX_UPDATE_DOWNLOAD_UPDATE_H
#define ORVEX_UPDATE_DOWNLOAD_UPDATE_H

#include "orvex/update/download/job_records.h"
#include "orvex/update/update_source.h"
#include "orvex/update/catalog/update_verdict.h"

#include <functional>
#include <string>

namespace orvex::sdl {

// The title of every progress report of an update download.
inline constexpr const char* kDownloadingUpdateTitle = "Downloading the update";

// Tries the verdict's downloads in order (the homes' order). For each:
// "SHA256SUMS" and "SHA256SUMS.sig" into `folder` (which must exist) under
// sums_seconds each (a fresh settings copy per transfer), the signature
// checked against the source's `keys`, the package's line looked up
// (signed_package_sum, which refuses a listed size above
// package_size_ceiling first), then the package under its name with its
// listed size (0: not tested, and it may grow to package_size_ceiling) and
// no time limit, its SHA-256 compared with the line. The first home that
// passes wins: its package stays in `folder` for the apply step and
// `*package_path` names it; `*from_github` tells a "gh" or "github" home.
// Every transfer reports one Progress: "Downloading the update", the
// transfer's fraction (0 for the checksum files), the home's key as the
// line; a false answer cancels.
// False with `*failure`: "no signed copy of the update to download" (no
// downloads; nothing is asked), "The download was canceled." (with
// `*cancelled` set; no further home is asked), or one "<home>: <reason>"
// per home joined with "; ". No file of a failed home stays in `folder`.
// Any out-pointer may be null. Blocks on the caller's thread.
bool download_update(const UpdateSource& source, const orvex::UpdateCheck& check, const std::string& folder,
                     const std::function<bool(const Progress&)>& progress, std::string* package_path,
                     bool* from_github, std::string* failure, bool* cancelled);

}  // namespace orvex::sdl

#endif
