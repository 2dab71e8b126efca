/*
 * Decides where a data move goes and whether it can go there. data_move_destination turns a picked
 * folder into the actual target. list_data_files walks the source and sums its file sizes.
 * check_data_destination runs its checks in a fixed order, stops at the first problem, and fills
 * DataDestinationCheck with the file count, data size and free space; move_data_folder calls it
 * before copying.
 */
#include "orvex/data/data_move.h"

#include "orvex/text/code_page.h"
#include "orvex/data/data_folder.h"
#include "orvex/data/data_paths.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/files/folders/write_probe.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace orvex {

namespace fs = std::filesystem;

namespace {

// Extra room required beyond the data's total: 16 * 1024 * 1024 = 16,777,216 bytes.
constexpr std::uint64_t room_margin = 16ull * 1024 * 1024;

} // namespace

std::string data_move_destination(const std::string& picked, const std::string& usual, const std::string& subfolder)
{
    std::error_code ec;
    // A folder that does not exist yet, or the usual folder, is used exactly as picked.
    if (!path_exists(picked) || same_folder(picked, usual)) {
        return picked;
    }
    const bool empty = fs::is_empty(picked, ec);
    // An empty folder, or one already marked as a data folder, is used directly. Any other
    // existing folder gets `subfolder` inside it. When is_empty fails, only the marker lets the
    // folder be used as it is.
    if ((!ec && empty) || name_taken(fs::path(picked) / data_marker_name)) {
        return picked;
    }
    return (fs::path(picked) / subfolder).string();
}

std::vector<std::string> list_data_files(const std::string& folder, std::uint64_t& total, std::string& error)
{
    std::vector<std::string> names;
    std::error_code ec;
    fs::recursive_directory_iterator walk(folder, ec);
    if (ec) {
        error = "Cannot read " + folder + ": " + ec.message();
        return names;
    }
    const fs::path top(folder);
    // The walk stops on the first iteration error, which is reported after the loop.
    for (; walk != fs::recursive_directory_iterator(); walk.increment(ec)) {
        if (ec) {
            break;
        }
        // A '\\' is part of a name here, not a separator.
        std::string name;
        if (!path_text(walk->path().lexically_relative(top), name)) {
            error = "Cannot move (a name outside this program's code page) in " + folder + ". Nothing was changed.";
            return names;
        }
        // Only names at the top of the folder are checked against the ignore list, so a
        // "Thumbs.db" deeper down is listed as data.
        if (name.find('/') == std::string::npos && ignored_in_data_folder(name)) {
            continue;
        }
        std::error_code kind_ec;
        const fs::file_status own = walk->symlink_status(kind_ec);
        // Real folders are skipped because the walk itself reaches their files. A link to a folder
        // is not a directory under symlink_status, so it reaches the regular-file test below and
        // fails it.
        if (!kind_ec && fs::is_directory(own)) {
            continue;
        }
        // A link to a regular file passes and is listed, and file_size counts its target's bytes.
        const fs::file_status target = kind_ec ? fs::file_status() : walk->status(kind_ec);
        if (kind_ec || !fs::is_regular_file(target)) {
            error = "Cannot move " + name + " (not a plain file, a link to a folder, or unreadable). Nothing was changed.";
            return names;
        }
        std::error_code size_ec;
        const std::uintmax_t size = fs::file_size(walk->path(), size_ec);
        if (size_ec) {
            error = "Cannot read " + name + ": " + size_ec.message() + ". Nothing was changed.";
            return names;
        }
        names.push_back(std::move(name));
        // total is only added to, never reset, so the caller must start it at zero.
        total += size;
    }
    if (ec) {
        error = "Cannot read a folder in " + folder + ": " + ec.message() + ". Nothing was changed.";
        return names;
    }
    // Sorting gives a fixed copy order whatever order the walk found.
    std::sort(names.begin(), names.end());
    return names;
}

DataDestinationCheck check_data_destination(const std::string& from, const std::string& to, const std::string& usual,
                                            const DataGame& game)
{
    DataDestinationCheck check;
    if (same_folder(to, from)) {
        check.problem = "Your data is already in that folder.";
        return check;
    }
    // The usual folder is exempt from the plain-ASCII rule.
    if (game.plain_names_only && !same_folder(to, usual) && !is_plain_ascii(to)) {
        check.problem = "On this version of Windows the folder's name must use plain English letters: " + to;
        return check;
    }
    // Containment is checked both ways, since a destination inside the source would sit among the
    // files being listed.
    if (within_folder(to, from)) {
        check.problem = "That folder is inside your data folder. Pick one outside it.";
        return check;
    }
    if (within_folder(from, to)) {
        check.problem = "Your data folder is inside that folder. Pick another.";
        return check;
    }
    std::error_code ec;
    const bool to_exists = path_exists(to);
    if (to_exists && !fs::is_directory(fs::status(to, ec))) {
        check.problem = "That is a file, not a folder: " + to;
        return check;
    }
    // A folder carrying the copying marker holds an unfinished earlier copy and may be reused;
    // copy_file later overwrites its files.
    if (to_exists && holds_files(to) && !name_taken(fs::path(to) / data_copying_name)) {
        check.problem = same_folder(to, usual)
                            ? "The usual folder still holds an older copy of your data. Remove what is in it first: " + to
                            : "That folder already holds files: " + to + ". Pick an empty one.";
        return check;
    }
    std::string error;
    const std::vector<std::string> names = list_data_files(from, check.data_bytes, error);
    if (!error.empty()) {
        check.problem = error;
        return check;
    }
    check.files = static_cast<std::uint32_t>(names.size());

    // The nearest existing folder at or above the destination.
    fs::path reached(to);
    // Climbs until a path exists: for "/mnt/a/b/c" where only "/mnt" exists, reached becomes
    // "/mnt". The parent test stops at the root, whose parent is itself.
    while (!reached.empty() && !path_exists(reached) && reached.parent_path() != reached) {
        reached = reached.parent_path();
    }
    std::error_code space_ec;
    fs::space_info space{};
    if (!reached.empty() && fs::is_directory(fs::status(reached, ec))) {
        space = fs::space(reached, space_ec);
    }
    // The directory test is repeated so that a reached path that is a file, or a failed space
    // query, gives the same problem text.
    if (reached.empty() || !fs::is_directory(fs::status(reached, ec)) || space_ec) {
        check.problem = "That folder cannot be reached: " + to;
        return check;
    }
    // With 2,000,000,000 bytes of data, needed is 2,016,777,216, which the message shows as 2.0
    // GB.
    check.free_bytes = free_space_override() != nullptr ? *free_space_override() : space.available;
    const std::uint64_t needed = check.data_bytes + room_margin;
    if (check.free_bytes < needed) {
        char text[160] = {};
        std::snprintf(text, sizeof text, "Not enough room there: your data needs %.1f GB, and that drive has %.1f GB free.",
                      static_cast<double>(needed) / 1e9, static_cast<double>(check.free_bytes) / 1e9);
        check.problem = text;
        return check;
    }
    // The probe goes into the nearest existing folder, since the destination itself may not exist
    // yet.
    if (!write_probe_file(reached, ".write-test", "x")) {
        check.problem = "That folder cannot be written to: " + path_text_or(reached, to);
        return check;
    }
    return check;
}

} // namespace orvex
