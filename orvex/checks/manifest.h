// A folder's manifest: "rewrought-files.sha256" at its top, listing every
// regular file under it with its SHA-256 in sha256sum's text form, sorted by
// name in byte order. It tells later whether the files are still the ones
// that were put there.
#ifndef ORVEX_CHECKS_MANIFEST_H
#define ORVEX_CHECKS_MANIFEST_H

#include "orvex/files/copies/leave_out.h"

#include <functional>
#include <string>
#include <vector>

namespace orvex {

// The manifest's file name; while it is written, this name plus ".part".
inline constexpr const char* kManifestName = "rewrought-files.sha256";

// Progress of a manifest write or check: (done, total, relative name);
// returns false to stop. Asked after each file, and between the 1 MiB
// pieces of a larger one (with the count of files done so far and the name
// being read), so that a stop never waits for the end of a large file.
using FilesProgress = std::function<bool(int done, int total, const std::string& name)>;

// Writes the manifest of `folder`. Listed: every regular file at any depth
// that is not a symbolic link and not matched by `leave_out` (by its own
// name), except the manifest and its ".part" file at the top. Symbolic links
// to folders are not followed. The text goes to the ".part" file first and
// is renamed over the manifest, so a reader sees the old one or the new one.
// A file whose name a manifest cannot hold (control bytes, ':', a backslash)
// fails the write rather than being written in a form the reader refuses.
// On failure `error` holds the reason ("cancelled" when `progress` stopped
// it, with `*cancelled` set) and nothing was written. `cancelled` may be null.
bool write_manifest(const std::string& folder, const std::vector<LeaveOut>& leave_out,
                    const FilesProgress& progress, std::string* error, bool* cancelled);

// write_manifest leaving out, besides, every top-level entry whose name
// `left_out_top` accepts (a file, or a folder with all below it): entries
// of the folder that are not the copy's own.
bool write_manifest(const std::string& folder, const std::vector<LeaveOut>& leave_out,
                    const std::function<bool(const std::string& top)>& left_out_top, const FilesProgress& progress,
                    std::string* error, bool* cancelled);

}  // namespace orvex

#endif  // ORVEX_CHECKS_MANIFEST_H
