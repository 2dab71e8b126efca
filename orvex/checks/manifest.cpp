/*
 * Lists the regular files under a folder, hashes each, and writes the manifest lines "digest
 * name" in byte order of names. list_files walks the tree and builds names from the walk's own
 * parts, and write_manifest sorts them. For each name, write_manifest lets leave_out_matches
 * decide with a digest that is computed only if asked, then appends a line and reports progress.
 * The text is built in memory and goes to disk in one write at the end, so a stop or failure
 * partway writes nothing.
 */
#include "orvex/checks/manifest.h"

#include "orvex/files/io/file_text.h"
#include "orvex/files/paths/relative_path.h"
#include "orvex/checks/sha256.h"
#include "orvex/checks/sums_format.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace orvex {

namespace {

// Every regular file under `folder` by its relative name, manifest excepted.
bool list_files(const fs::path& folder, const std::function<bool(const std::string&)>& left_out_top,
                std::vector<std::string>* names, std::error_code* ec)
{
    const std::string part_name = std::string(kManifestName) + ".part";
    // Folders that cannot be opened are skipped rather than ending the walk; any other walk error
    // ends the listing with false.
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, *ec);
    if (*ec) {
        return false;
    }
    // The relative name is built from the walk's own parts, so it never
    // depends on how `folder` itself was written.
    std::vector<std::string> parts;
    for (; walk != fs::recursive_directory_iterator(); walk.increment(*ec)) {
        if (*ec) {
            return false;
        }
        // Cuts the parts back to the entry's depth before adding its name: after "a/b/c.txt"
        // (depth 2), an entry "d" at depth 1 leaves [a] and then [a, d].
        parts.resize(static_cast<std::size_t>(walk.depth()));
        parts.push_back(walk->path().filename().string());
        // Only top-level entries are offered to left_out_top; for a folder, disabling recursion
        // also leaves out everything below it.
        if (walk.depth() == 0 && left_out_top && left_out_top(parts.front())) {
            walk.disable_recursion_pending();
            continue;
        }
        std::error_code kind_ec;
        // The symlink test comes first because is_regular_file follows links; a link to a regular
        // file would otherwise be listed. An error in either test skips the entry.
        if (walk->is_symlink(kind_ec) || !walk->is_regular_file(kind_ec)) {
            continue;
        }
        std::string relative;
        for (const std::string& part : parts) {
            if (!relative.empty()) {
                relative += '/';
            }
            relative += part;
        }
        // A relative name equals the manifest's name only at depth 0, so a same-named file deeper
        // down is still listed.
        if (relative.empty() || relative == kManifestName || relative == part_name) {
            continue;
        }
        names->push_back(std::move(relative));
    }
    return !*ec;
}

// Control bytes in a name would break the message's own line; show them.
std::string printable(const std::string& name)
{
    std::string shown;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x20 and 0x7F become four characters, e.g. a newline shows as \x0a; all
        // other bytes, including non-ASCII, pass through.
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8] = {};
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace

bool write_manifest(const std::string& folder, const std::vector<LeaveOut>& leave_out,
                    const FilesProgress& progress, std::string* error, bool* cancelled)
{
    // Same as the fuller overload with no top-level filter.
    return write_manifest(folder, leave_out, {}, progress, error, cancelled);
}

bool write_manifest(const std::string& folder, const std::vector<LeaveOut>& leave_out,
                    const std::function<bool(const std::string& top)>& left_out_top, const FilesProgress& progress,
                    std::string* error, bool* cancelled)
{
    error->clear();
    if (cancelled != nullptr) {
        *cancelled = false;
    }
    const fs::path top(folder);

    std::vector<std::string> names;
    std::error_code ec;
    if (!list_files(top, left_out_top, &names, &ec)) {
        *error = "Could not list " + folder + ": " + ec.message();
        return false;
    }
    // std::string compares as unsigned bytes: "A.txt" < "a.txt" < "a/c.txt".
    std::sort(names.begin(), names.end());
    // Counts every listed name, including those leave_out later drops, while `lines` counts only
    // the lines written.
    const int total = static_cast<int>(names.size());

    std::string text;
    int lines = 0;
    // Reports a stop: sets `*cancelled` when given, puts "cancelled" in `error`, and gives the
    // false that write_manifest returns.
    const auto stop = [&error, cancelled]() {
        if (cancelled != nullptr) {
            *cancelled = true;
        }
        *error = "cancelled";
        return false;
    };
    for (const std::string& name : names) {
        const std::string path = (top / name).string();
        std::string digest;
        bool stopped = false;
        // Asked again between the pieces of a large file, so that a stop
        // does not wait for the whole of it.
        const std::function<bool()> go_on = [&]() { return !progress || progress(lines, total, name); };
        // Hashes the file only on first demand; `stopped` prevents a second read after a stop.
        const DigestSource digest_of = [&]() {
            if (digest.empty() && !stopped) {
                digest = sha256_file(path, go_on, &stopped);
            }
            return digest;
        };
        const bool left_out = leave_out_matches(leave_out, base_name(name), digest_of);
        // Checked before the leave-out answer, since a stopped hash handed leave_out_matches an
        // empty digest and that answer cannot be relied on.
        if (stopped) {
            return stop();
        }
        if (left_out) {
            continue;
        }
        // Checked only for files that are kept, so a left-out file with an unwritable name does
        // not fail the write.
        if (!is_plain_relative_path(name)) {
            *error = "Could not list " + folder + ": the file name " + printable(name) +
                     " cannot be written in a list of files";
            return false;
        }
        // An empty digest means either a stop during reading or a read failure; `stopped` tells
        // them apart.
        if (digest_of().empty()) {
            if (stopped) {
                return stop();
            }
            *error = "Could not read " + name;
            return false;
        }
        text += digest;
        text += "  ";
        text += name;
        text += '\n';
        ++lines;
        if (progress && !progress(lines, total, name)) {
            return stop();
        }
    }

    const std::string manifest = (top / kManifestName).string();
    // Reached only after every file is hashed, so an earlier return leaves any existing manifest
    // as it was.
    if (!replace_file_text(manifest, text)) {
        *error = "Could not write " + manifest;
        return false;
    }
    return true;
}

}  // namespace orvex
