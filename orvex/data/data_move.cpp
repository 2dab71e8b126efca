/*
 * Copies a game's data folder to a new place and switches the usual folder's pointer to it,
 * undoing its own work on failure. move_data_folder runs check_data_destination, creates missing
 * folders and writes the markers. It then copies and byte-compares each listed file, rewrites
 * config paths and syncs the destination. Finally it switches the pointer and confirms the switch
 * through locate_data_folder. DataCopyUndo records the folders made and files written, and
 * undo_data_copy removes them. after_switch_hook runs between the switch and its confirmation.
 */
#include "orvex/data/data_move.h"

#include "orvex/data/config_paths.h"
#include "orvex/data/data_folder.h"
#include "orvex/data/data_paths.h"
#include "orvex/files/io/fd_io.h"
#include "orvex/files/io/file_text.h"
#include "orvex/files/io/whole_file.h"
#include "orvex/files/paths/path_kind.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

namespace orvex {

namespace fs = std::filesystem;

namespace {

// Each read in the comparison takes 1 MiB, and both comparison buffers have this size.
constexpr std::size_t compare_block = 1024 * 1024;

// Reads up to `size` bytes, fewer only at the end; -1 on an error.
ssize_t read_block(int fd, char* buffer, std::size_t size)
{
    std::size_t done = 0;
    // This loops because read_retrying may return fewer bytes than asked before the end. A zero
    // return ends the loop early.
    while (done < size) {
        const ssize_t n = read_retrying(fd, buffer + done, size - done);
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

class Descriptor {
public:
    // A failed open leaves fd negative; same_content checks for that before reading.
    explicit Descriptor(const fs::path& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~Descriptor()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd = -1;
};

// True when both files hold the same bytes; `size` is set to their length.
bool same_content(const fs::path& a, const fs::path& b, char* first, char* second, std::uint64_t& size)
{
    const Descriptor one(a);
    const Descriptor two(b);
    if (one.fd < 0 || two.fd < 0) {
        return false;
    }
    ::posix_fadvise(one.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    ::posix_fadvise(two.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    size = 0;
    for (;;) {
        const ssize_t n = read_block(one.fd, first, compare_block);
        const ssize_t m = read_block(two.fd, second, compare_block);
        // Files of different lengths give n != m in some round. Equal short reads happen only at a
        // shared end.
        if (n < 0 || n != m || std::memcmp(first, second, static_cast<std::size_t>(n)) != 0) {
            return false;
        }
        // Both files ending in the same round means equal content, and size then holds the full
        // length.
        if (n == 0) {
            return true;
        }
        size += static_cast<std::uint64_t>(n);
    }
}

DataMoveResult& failed(DataCopyUndo& undo, const std::string& message)
{
    // undo_data_copy clears copied and copied_bytes but leaves the message, which is set
    // afterwards.
    undo_data_copy(undo);
    undo.result->message = message;
    return *undo.result;
}

} // namespace

std::function<void()>& after_switch_hook()
{
    static std::function<void()> hook;
    return hook;
}

std::vector<std::string> folders_of(const std::vector<std::string>& names)
{
    std::set<std::string> seen;
    std::vector<std::string> folders;
    for (const std::string& name : names) {
        // Every ancestor is listed: "a/b/c.txt" gives "a/b" then "a".
        for (fs::path folder = fs::path(name).parent_path(); !folder.empty(); folder = folder.parent_path()) {
            if (seen.insert(folder.generic_string()).second) {
                folders.push_back(folder.generic_string());
            }
        }
    }
    // Longer names come first, so a child is removed before its parent: "a/b" (3) before "a" (1).
    // stable_sort keeps first-seen order among equal lengths.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return folders;
}

void undo_data_copy(DataCopyUndo& undo)
{
    std::error_code ec;
    const fs::path to(undo.to);
    // Files go first, so their folders are empty when they are removed after.
    for (const std::string& file : undo.written) {
        fs::remove(file, ec);
    }
    if (undo.result != nullptr) {
        for (const std::string& folder : folders_of(undo.result->copied)) {
            fs::remove(to / folder, ec);
        }
    }
    fs::remove(to / data_copying_name, ec);
    if (undo.marker_was_missing) {
        fs::remove(to / data_marker_name, ec);
    }
    // made_folders holds the outermost folder first, so reverse order removes the deepest first. A
    // folder still holding entries is left.
    for (auto folder = undo.made_folders.rbegin(); folder != undo.made_folders.rend(); ++folder) {
        fs::remove(*folder, ec);
    }
    if (undo.result != nullptr) {
        undo.result->copied.clear();
        undo.result->copied_bytes = 0;
    }
}

DataMoveResult move_data_folder(const std::string& from, const std::string& to, const std::string& usual,
                                const DataGame& game, const DataMoveProgress& progress)
{
    DataMoveResult result;
    const DataDestinationCheck check = check_data_destination(from, to, usual, game);
    if (!check.problem.empty()) {
        result.message = check.problem;
        return result;
    }
    const bool home = same_folder(to, usual);
    DataCopyUndo undo;
    undo.to = to;
    undo.result = &result;
    const fs::path target(to);

    // Records each folder that does not exist yet, outermost at the front. For "/d/x/y" with only
    // "/d" existing, made_folders becomes "/d/x", "/d/x/y".
    for (fs::path missing = target; !missing.empty() && !path_exists(missing);) {
        undo.made_folders.insert(undo.made_folders.begin(), missing.string());
        const fs::path parent = missing.parent_path();
        if (parent == missing) {
            break;
        }
        missing = parent;
    }
    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec) {
        result.message = "Cannot make " + to + ": " + ec.message();
        return result;
    }

    // The usual folder gets no marker. Elsewhere the marker is written, and undo removes it only
    // if this move created it.
    if (!home) {
        undo.marker_was_missing = !name_taken(target / data_marker_name);
        if (!write_small_text((target / data_marker_name).string(), data_marker_text(game))) {
            return failed(undo, "Cannot write in " + to);
        }
    }
    // The copying marker lets check_data_destination accept this folder again if the move is cut
    // short.
    if (!write_small_text((target / data_copying_name).string(), data_copying_text)) {
        return failed(undo, "Cannot write in " + to);
    }

    std::uint64_t total = 0;
    std::string error;
    const std::vector<std::string> names = list_data_files(from, total, error);
    if (!error.empty()) {
        return failed(undo, error);
    }
    const std::unique_ptr<char[]> first(new char[compare_block]);
    const std::unique_ptr<char[]> second(new char[compare_block]);
    std::uint64_t done = 0;
    for (const std::string& name : names) {
        // Progress gets the fraction done before each file, and a false answer stops and undoes
        // the move. A data set of all empty files reports 0.0 instead of dividing by zero.
        if (progress && !progress(total == 0 ? 0.0 : static_cast<double>(done) / static_cast<double>(total), name)) {
            undo_data_copy(undo);
            result.stopped = true;
            return result;
        }
        const fs::path source = fs::path(from) / name;
        const fs::path copy = target / name;
        fs::create_directories(copy.parent_path(), ec);
        if (ec) {
            return failed(undo, "Copying " + name + " failed: " + ec.message() + ". Nothing was changed.");
        }
        // The copy is recorded before copy_file, so a partial file is removed on failure.
        undo.written.push_back(copy.string());
        result.copied.push_back(name);
        // overwrite_existing lets a rerun over an unfinished copy replace the files it left.
        fs::copy_file(source, copy, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            return failed(undo, "Copying " + name + " failed: " + ec.message() + ". Nothing was changed.");
        }
        std::uint64_t size = 0;
        // size is the byte count actually read, and it feeds both progress and copied_bytes.
        if (!same_content(source, copy, first.get(), second.get(), size)) {
            return failed(undo, "The copy of " + name + " does not match the original. Nothing was changed.");
        }
        done += size;
        result.copied_bytes += size;
    }

    for (const std::string& config : game.config_files) {
        const std::string file = (target / config).string();
        // A config file that is absent from the copied data is skipped.
        if (!name_taken(file)) {
            continue;
        }
        std::string text;
        bool changed = false;
        if (!read_whole_file(file, &text) ||
            !replace_file_text(file, config_text_moved(text, {{from, to}}, changed))) {
            return failed(undo, "Cannot write " + config + " in " + to + ". Nothing was changed.");
        }
    }

    // The copy must be on the disk before the pointer names it: after a
    // power cut the new pointer could otherwise name files never written.
    if (const int fd = ::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }

    const std::string pointer = (fs::path(usual) / data_pointer_name).string();
    std::string kept;
    // The old pointer text is kept so it can be put back if the switch cannot be confirmed.
    const bool had_pointer = name_taken(pointer);
    if (had_pointer && !read_whole_file(pointer, &kept)) {
        // Without its content the pointer could not be put back.
        return failed(undo, "Cannot switch over to " + to + " (the note in " + usual +
                                " cannot be written). Nothing was changed.");
    }
    bool switched = false;
    // A move back to the usual folder deletes the pointer, since without one locate_data_folder
    // uses the usual folder.
    if (home) {
        fs::remove(pointer, ec);
        switched = !ec;
    } else {
        fs::create_directories(usual, ec);
        // The pointer is written as the path followed by LF.
        switched = replace_file_text(pointer, to + "\n", ".new");
    }
    if (after_switch_hook()) {
        after_switch_hook()();
    }
    const DataFolderLocation where = locate_data_folder(usual, game);
    // Success needs the pointer to lead to `to` and that folder to pass verify_data_folder; only
    // then is the copying marker removed.
    if (switched && where.problem.empty() && same_folder(where.folder, to)) {
        fs::remove(target / data_copying_name, ec);
        result.moved = true;
        return result;
    }

    // Puts the old pointer state back. When there was no earlier pointer, success means the file
    // is gone.
    bool back = false;
    if (had_pointer) {
        back = replace_file_text(pointer, kept, ".new");
    } else {
        fs::remove(pointer, ec);
        back = !ec && !name_taken(pointer);
    }
    // With the pointer restored, the copy is undone and the original stays in use.
    if (back) {
        return failed(undo, "Cannot switch over to " + to + " (the note in " + usual +
                                " cannot be written). Nothing was changed.");
    }
    // Neither the switch nor the restore held, so both copies stay on disk and copied is cleared
    // without removing files.
    fs::remove(pointer + ".new", ec);
    result.copied.clear();
    result.message = "Cannot switch over to " + to + ", or switch back. Both copies are kept; check " + pointer + ".";
    return result;
}

} // namespace orvex
