/*
 * Copies a folder tree in two passes. scan_folder first walks the source and lists each regular
 * file that survives the leave-out rules, with its '/'-joined relative name, its size and the
 * running total. copy_folder then checks the target, the file count and the free space against
 * that list. Only after those checks does it make the target and stream each file through
 * copy_block with one shared buffer. Any failure after the target is made removes the target
 * whole.
 */
#include "orvex/files/copies/copy_folder.h"

#include "orvex/files/io/fd_io.h"
#include "orvex/files/io/file_handle.h"
#include "orvex/files/copies/free_space.h"
#include "orvex/files/paths/path_inside.h"
#include "orvex/files/paths/relative_path.h"
#include "orvex/checks/sha256.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace orvex {

namespace {

namespace fs = std::filesystem;

// The source is depth 0, so a folder at depth 17 returns at once, unlisted.
constexpr int deepest_folder = 16;
// The check is size > most_files, so the 200,001st listed file is the one that sets too_many.
constexpr std::size_t most_files = 200000;
constexpr std::size_t buffer_size = 1048576;
// Progress inside a file is reported each time the file's copied count crosses a multiple of this.
constexpr std::uint64_t progress_step = 8388608;

// The size is taken at scan time and feeds both the free-space check and the progress total.
struct ScannedFile {
    fs::path source;
    std::string relative;
    std::uint64_t size = 0;
};

// Shared by every level of one scan; rules points at the caller's vector and must outlive the
// scan.
struct Scan {
    const std::vector<LeaveOut>* rules = nullptr;
    std::vector<ScannedFile> files;
    std::uint64_t total = 0;
    // Once set, each level's loop stops at its next entry, and copy_folder refuses the copy.
    bool too_many = false;
    // The canonical paths of the folders being listed, the source first: a
    // link back to one of them would never end.
    std::vector<fs::path> walking;
};

void scan_folder(Scan& scan, const fs::path& folder, const std::string& prefix, int depth)
{
    std::error_code ec;
    if (depth > deepest_folder) {
        return;
    }
    // Canonical form resolves links, so a link to an ancestor compares equal to it; a path that
    // cannot be resolved is skipped.
    fs::path canonical = fs::canonical(folder, ec);
    if (ec || std::find(scan.walking.begin(), scan.walking.end(), canonical) != scan.walking.end()) {
        return;
    }
    scan.walking.push_back(std::move(canonical));
    // Unreadable subfolders are skipped, and an error mid-listing ends this folder's listing
    // without a report.
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (scan.too_many) {
            break;
        }
        const fs::path& path = it->path();
        const std::string own = path.filename().string();
        const std::string relative = prefix.empty() ? own : prefix + "/" + own;
        // One stat, links followed, gives both the kind and the size.
        struct stat info {};
        // An entry that vanished, or a link whose target is missing, fails stat and is dropped.
        if (::stat(path.c_str(), &info) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            scan_folder(scan, path, relative, depth + 1);
            continue;
        }
        // Pipes, sockets and devices fail S_ISREG; the lambda reads the file only if a same-named
        // rule carries a digest.
        if (!S_ISREG(info.st_mode) || plain_relative_path(relative).empty() ||
            (!scan.rules->empty() &&
             leave_out_matches(*scan.rules, own, [&path]() { return sha256_file(path.string()); }))) {
            continue;
        }
        scan.files.push_back({path, relative, static_cast<std::uint64_t>(info.st_size)});
        scan.total += static_cast<std::uint64_t>(info.st_size);
        // Checked as each file joins, so that one file too many is refused
        // even when it is the last one listed.
        if (scan.files.size() > most_files) {
            scan.too_many = true;
        }
    }
    // Popped so that sibling branches do not count this folder as an ancestor; the same folder
    // reached by another branch is listed again.
    scan.walking.pop_back();
}

// How one file's copy ended.
enum class FileEnd { copied, cancelled, failed };

} // namespace

CopyResult copy_folder(const std::string& from, const std::string& to, const CopyProgress& progress,
                       const std::vector<LeaveOut>& rules)
{
    CopyResult result;
    std::error_code ec;

    if (!fs::is_directory(fs::status(from, ec))) {
        result.message = from + " is not a folder";
        return result;
    }
    std::error_code to_error;
    // symlink_status makes a link at `to`, even a dangling one, count as existing; any other
    // status error waits in to_error until after the scan.
    const fs::file_status to_status = fs::symlink_status(to, to_error);
    if (to_status.type() != fs::file_type::not_found) {
        if (!to_error) {
            result.message = to + " already exists";
            return result;
        }
    } else {
        to_error.clear();
    }
    if (is_inside(from, to) || is_inside(to, from)) {
        result.message = "cannot copy a folder into itself";
        return result;
    }

    Scan scan;
    scan.rules = &rules;
    // The whole tree is listed before anything is written, so the count and the total are known
    // for the checks below.
    scan_folder(scan, from, "", 0);
    if (scan.too_many) {
        result.message = from + " has too many files";
        return result;
    }
    if (to_error) {
        result.message = "cannot read " + from + ": " + to_error.message();
        return result;
    }

    const fs::path target(to);
    // A bare name such as "copy" has an empty parent, so room is measured in the current folder.
    const fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    // Made first so has_room asks about an existing folder; its own error is not checked.
    fs::create_directories(parent, ec);
    if (!has_room(parent.string(), scan.total, &result.needed, &result.available)) {
        result.no_room = true;
        result.message = "not enough free space";
        return result;
    }

    // Made here and only here: a folder that appeared since the check above
    // is someone else's, and the failure exit below must never remove it.
    if (::mkdir(to.c_str(), 0777) != 0) {
        result.message = errno == EEXIST ? to + " already exists" : "cannot make " + to;
        return result;
    }
    // Every exit after the mkdir goes through here, removing the target with any files already
    // copied.
    auto fail = [&result, &target](std::string message) {
        std::error_code ignored;
        fs::remove_all(target, ignored);
        result.message = std::move(message);
        return result;
    };

    const auto buffer = std::make_unique<unsigned char[]>(buffer_size);
    // Starts at the target itself, so top-level files make no folder call.
    fs::path made_folder = target;
    for (const ScannedFile& file : scan.files) {
        if (progress && !progress(result.bytes, scan.total, file.relative)) {
            result.cancelled = true;
            return fail("cancelled");
        }
        const fs::path destination = target / file.relative;
        // Files of one folder come together, so its folders are made once.
        if (destination.parent_path() != made_folder) {
            made_folder = destination.parent_path();
            fs::create_directories(made_folder, ec);
        }

        FileHandle source(::open(file.source.c_str(), O_RDONLY | O_CLOEXEC));
        if (!source.is_open()) {
            return fail("cannot read " + file.source.string());
        }
        FileHandle sink(::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        if (!sink.is_open()) {
            return fail("cannot write " + destination.string());
        }
        const std::string disk_full = "cannot copy " + file.relative + " (is the disk full?)";
        std::uint64_t done = 0;
        FileEnd end = FileEnd::copied;
        bool in_kernel = true;
        for (;;) {
            // The loop treats a negative return as failure, 0 as the source's end, and anything
            // else as bytes moved.
            const ssize_t got = copy_block(source.get(), sink.get(), buffer.get(), buffer_size, done, in_kernel);
            if (got < 0) {
                end = FileEnd::failed;
                break;
            }
            if (got == 0) {
                break;
            }
            done += static_cast<std::uint64_t>(got);
            // This is true when the block crossed a multiple of progress_step: with 1 MiB blocks,
            // done going from 7.5 to 8.5 MiB leaves 0.5 MiB, below 1 MiB.
            if (progress && done % progress_step < static_cast<std::uint64_t>(got) &&
                !progress(result.bytes + done, scan.total, file.relative)) {
                end = FileEnd::cancelled;
                break;
            }
        }
        source.close();
        // The sink's close result is kept: a failed close is treated like a failed write, as a
        // full disk.
        const bool closed = sink.close();
        if (end == FileEnd::cancelled) {
            result.cancelled = true;
            return fail("cancelled");
        }
        if (end == FileEnd::failed || !closed) {
            return fail(disk_full);
        }
        // Counted only once a file is wholly copied and closed.
        result.bytes += done;
        result.files += 1;
    }

    if (progress) {
        // The final call's answer is ignored, so it cannot cancel a finished copy.
        progress(result.bytes, scan.total, "");
    }
    result.ok = true;
    return result;
}

} // namespace orvex
