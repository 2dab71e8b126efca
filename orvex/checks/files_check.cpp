/*
 * Checks a folder against its manifest of names and SHA-256 sums. A missing manifest returns with
 * `found` false; an unreadable or malformed one sets `error`. Each listed file is then left out,
 * counted as matched, listed as differing, or listed as missing. Its digest is computed at most
 * once and shared by the leave-out rules and the comparison. `progress` reports after each entry
 * and during hashing, and a false answer ends the check with `cancelled` set.
 */
#include "orvex/checks/files_check.h"

#include "orvex/checks/sha256.h"
#include "orvex/checks/sums_format.h"
#include "orvex/files/io/whole_file.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>

namespace fs = std::filesystem;

namespace orvex {

FilesCheck check_files(const std::string& folder, const std::vector<LeaveOut>& leave_out,
                       const FilesProgress& progress, const std::vector<LeaveOut>& more_leave_out)
{
    FilesCheck result;
    const fs::path top(folder);
    const std::string manifest = (top / kManifestName).string();
    std::error_code ec;
    // An error while testing counts as no manifest, the same as an absent one.
    if (!fs::is_regular_file(manifest, ec)) {
        return result;
    }
    result.found = true;

    std::string text;
    if (!read_whole_file(manifest, &text)) {
        result.error = "Could not read " + manifest;
        return result;
    }
    std::vector<SumsEntry> entries;
    if (!read_sums(text, &entries)) {
        result.error = manifest + " is not a list of files and their sums";
        return result;
    }

    const int total = static_cast<int>(entries.size());
    int done = 0;
    for (const SumsEntry& entry : entries) {
        const std::string path = (top / entry.name).string();
        std::string digest;
        bool stopped = false;
        // Asked again between the pieces of a large file, so that a stop
        // does not wait for the whole of it.
        const std::function<bool()> go_on = [&]() { return !progress || progress(done, total, entry.name); };
        const DigestSource digest_of = [&]() {
            // Hashed once per entry; after a stop the empty digest is returned and not retried.
            if (digest.empty() && !stopped) {
                digest = sha256_file(path, go_on, &stopped);
            }
            return digest;
        };
        const std::string own_name = base_name(entry.name);
        // Leave-out rules see only the file's own name and may ask for its digest. The second list
        // is tried only when the first does not match.
        const bool left_out = leave_out_matches(leave_out, own_name, digest_of) ||
                              leave_out_matches(more_leave_out, own_name, digest_of);
        if (stopped) {
            // A file read only in part is neither as installed nor changed.
            result.cancelled = true;
            return result;
        }
        if (!left_out) {
            if (fs::is_regular_file(path, ec)) {
                const std::string found = digest_of();
                if (stopped) {
                    result.cancelled = true;
                    return result;
                }
                if (found == entry.sha256) {
                    ++result.matched;
                } else {
                    result.differing.push_back(entry.name);
                }
            } else {
                result.missing.push_back(entry.name);
            }
        }
        // Left-out entries count toward `done` too, so the count reaches `total` at the end.
        ++done;
        if (progress && !progress(done, total, entry.name)) {
            result.cancelled = true;
            return result;
        }
    }
    return result;
}

}  // namespace orvex
