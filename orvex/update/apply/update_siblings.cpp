/*
 * Names the ".new" and ".old" siblings of an installed folder, writes and checks the mark file
 * that makes such a folder an update's own copy, finds the player's carried entries and their
 * ".kept" variants in a folder, and removes a marked copy. write_update_mark syncs the mark to
 * disk before returning, so a rename that relies on it comes after it is stored.
 * remove_update_copy removes every other entry before the mark and the mark before the folder, so
 * a removal that stops part way still leaves a folder holding its mark. When removal is refused
 * for permissions, owner write access is restored across the copy and the removal is tried once
 * more.
 */
#include "orvex/update/apply/update_siblings.h"

#include "orvex/files/io/fd_io.h"
#include "orvex/files/io/file_handle.h"
#include "orvex/files/file_steps.h"
#include "orvex/files/copies/put_in_place.h"
#include "orvex/update/update_names.h"
#include "orvex/update/apply/worker_threads.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace orvex {

namespace {

// Only whether a regular file by this name exists is checked; this text is never read back.
constexpr std::string_view kMarkText =
    "# A copy of this game that an update put beside its folder; the game removes it.\n";

bool is_regular(const fs::path& path)
{
    std::error_code ec;
    // symlink_status is used, so a link to a regular file is not counted, and an error gives
    // false.
    return fs::is_regular_file(fs::symlink_status(path, ec));
}

// The copy's folders, its own included, made open to their owner again: a
// release may ship folders that forbid writing, and a copy keeps modes.
void open_up(const fs::path& folder)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    // Links are not followed, so nothing outside the copy is changed or descended into.
    if (ec || !fs::is_directory(status)) {
        return;
    }
    // Adds the owner's read, write and execute bits and keeps the others; a failure here is
    // ignored.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        open_up(it->path());
    }
}

// What step_remove_all does, as one step, with the files of a folder
// removed on the worker threads: freeing a game's worth of blocks waits on
// the disk far more than on this process.
bool remove_tree(const fs::path& path, std::error_code& ec)
{
    ec.clear();
    const fs::file_status status = fs::symlink_status(path, ec);
    if (!fs::is_directory(status)) {
        ec.clear();
        return step_remove(path, ec);
    }
    // A nonzero answer from file_step is taken as an errno value, and nothing is removed.
    if (const int refused = file_step(FileStep::remove, path); refused != 0) {
        ec.assign(refused, std::generic_category());
        return false;
    }
    std::vector<fs::path> folders = {path};
    std::vector<fs::path> leaves;
    // Everything is listed before anything is removed. Folders come in pre-order, so walking them
    // in reverse removes children before parents. Links to folders go among the leaves, so they
    // are unlinked and never followed.
    for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind_ec;
        (it->is_directory(kind_ec) && !it->is_symlink(kind_ec) ? folders : leaves).push_back(it->path());
    }
    if (ec) {
        return false;
    }
    // Each increment of the shared counter hands out a distinct index, so each leaf is unlinked by
    // exactly one worker. A missing leaf counts as removed; any failure is recorded under the
    // lock, and the first line below then fails the call before any folder is touched.
    std::atomic<std::size_t> next{0};
    std::mutex failure_lock;
    run_on_workers([&] {
        for (std::size_t i = next++; i < leaves.size(); i = next++) {
            if (::unlink(leaves[i].c_str()) != 0 && errno != ENOENT) {
                const std::lock_guard<std::mutex> lock(failure_lock);
                ec.assign(errno, std::generic_category());
            }
        }
    });
    if (ec) {
        return false;
    }
    // Deepest first: a folder goes once what was in it has gone.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        if (::rmdir(it->c_str()) != 0 && errno != ENOENT) {
            ec.assign(errno, std::generic_category());
            return false;
        }
    }
    return true;
}

bool remove_entry(const fs::path& copy, const fs::path& entry, std::error_code& ec)
{
    if (remove_tree(entry, ec)) {
        return true;
    }
    // Only permission errors are retried. open_up runs on the whole copy, because the folder that
    // refuses may be the entry's parent.
    if (ec != std::errc::permission_denied && ec != std::errc::operation_not_permitted) {
        return false;
    }
    open_up(copy);
    return remove_tree(entry, ec);
}

// "<carried>.kept", or that and "-" and a number.
bool is_kept_beside(const std::string& name, const std::string& carried)
{
    // With carried "saves", both "saves.kept" and "saves.kept-2" match. "saves.kept-" fails the
    // length check and "saves.kept-2a" fails the digit check.
    const std::string base = carried + kKeptSuffix;
    if (name == base) {
        return true;
    }
    if (name.size() <= base.size() + 1 || !name.starts_with(base + "-")) {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(base.size()) + 1, name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Every name but the mark's, all read before anything is removed, so the
// listing never sees its own removals.
std::vector<fs::path> entries_but_mark(const fs::path& folder, std::error_code& ec)
{
    ec.clear();
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // The mark is left out here so that remove_update_copy can remove it last.
        if (it->path().filename() != kUpdateCopyMarkName) {
            entries.push_back(it->path());
        }
    }
    return entries;
}

} // namespace

fs::path new_sibling(const std::string& installed)
{
    return beside(installed, ".new");
}

fs::path old_sibling(const std::string& installed)
{
    return beside(installed, ".old");
}

std::vector<std::string> plain_carried_names(const std::vector<std::string>& carried)
{
    std::vector<std::string> names;
    for (const std::string& name : carried) {
        // Names that plain_entry_name refuses are dropped, and so is the mark's own name, so the
        // mark is never treated as the player's.
        if (plain_entry_name(name) && name != kUpdateCopyMarkName) {
            names.push_back(name);
        }
    }
    return names;
}

// Returns the carried names first, in their given order and whether or not they exist, then the
// matching ".kept" names found in `folder`. For example, carried {"saves"} with "saves.kept"
// present gives {"saves", "saves.kept"}. A listing error leaves only the carried names.
std::vector<std::string> player_entries(const fs::path& folder, const std::vector<std::string>& carried)
{
    const std::vector<std::string> names = plain_carried_names(carried);
    std::vector<std::string> kept;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (const std::string& carried_name : names) {
            if (is_kept_beside(name, carried_name)) {
                kept.push_back(name);
                break;
            }
        }
    }
    // Sorting fixes the order of the kept names whatever order the directory listing gives.
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> all = names;
    all.insert(all.end(), kept.begin(), kept.end());
    return all;
}

std::string kept_entry_in(const fs::path& folder, const std::vector<std::string>& carried)
{
    for (const std::string& name : player_entries(folder, carried)) {
        std::error_code ec;
        // symlink_status is used, so a dangling link still counts as an entry that is present.
        if (fs::exists(fs::symlink_status(folder / name, ec))) {
            return name;
        }
    }
    return {};
}

bool holds_update_mark(const fs::path& folder)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(folder, ec)) && is_regular(folder / kUpdateCopyMarkName);
}

bool is_update_leftover(const fs::path& folder)
{
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec))) {
        return false;
    }
    if (is_regular(folder / kUpdateCopyMarkName)) {
        return true;
    }
    // An empty folder counts as a leftover even without a mark; if it cannot be read, it does not.
    const bool empty = fs::is_empty(folder, ec);
    return !ec && empty;
}

bool write_update_mark(const fs::path& folder, std::error_code& ec)
{
    ec.clear();
    // Cleared so that a failure which sets no errno is reported as EIO.
    errno = 0;
    const fs::path mark = folder / kUpdateCopyMarkName;
    if (const int refused = file_step(FileStep::write, mark); refused != 0) {
        ec.assign(refused, std::generic_category());
        return false;
    }
    FileHandle file(::open(mark.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    // fsync runs before close, so the mark's bytes are stored before the folder entry is synced
    // below.
    const bool written = file.is_open() && write_whole(file.get(), kMarkText.data(), kMarkText.size()) &&
                         ::fsync(file.get()) == 0 && file.close();
    if (!written) {
        ec.assign(errno != 0 ? errno : EIO, std::generic_category());
        return false;
    }
    // The mark is on the disk before any rename that relies on it.
    sync_path(folder);
    return true;
}

bool remove_update_mark(const fs::path& folder, std::error_code& ec)
{
    ec.clear();
    const fs::path mark = folder / kUpdateCopyMarkName;
    // A mark that is missing, or is not a regular file, counts as already removed.
    return !is_regular(mark) || step_remove(mark, ec);
}

bool remove_update_copy(const fs::path& folder, std::error_code& ec)
{
    std::vector<fs::path> entries = entries_but_mark(folder, ec);
    // Only permission_denied opens the folder up and lists it again; any other error ends the
    // call.
    if (ec == std::errc::permission_denied) {
        open_up(folder);
        entries = entries_but_mark(folder, ec);
    }
    if (ec) {
        return false;
    }
    for (const fs::path& entry : entries) {
        if (!remove_entry(folder, entry, ec)) {
            return false;
        }
    }
    // The mark goes through remove_entry so it can also be retried after opening up; the folder is
    // removed only once it is empty.
    return remove_entry(folder, folder / kUpdateCopyMarkName, ec) && step_remove(folder, ec);
}

} // namespace orvex
