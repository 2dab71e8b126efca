#include "orvex/files/copies/put_in_place.h"

#include "orvex/files/io/fd_io.h"
#include "orvex/files/file_steps.h"
#include "orvex/files/paths/path_kind.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace orvex {

namespace {

constexpr char kMarkerFirstLine[] = "A new copy being put in place here (orvex-setup-kit); removed when it is done.\n";

std::error_code errno_code(int value)
{
    return {value, std::generic_category()};
}

// "a/./b", "a/x/../b" and "a/b/" all name "a/b"; nothing on the disk is
// looked at.
fs::path lexical(const fs::path& path)
{
    fs::path normal = path.lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

// Anything of that name, links followed; a status that cannot be read
// counts as nothing.
bool own_mark_present(const fs::path& folder, const std::string& own_mark)
{
    if (own_mark.empty()) {
        return false;
    }
    std::error_code ec;
    return fs::exists(fs::status(folder / own_mark, ec));
}

// True when the folder lists a name that is not a work name. A listing that
// fails lets the caller go on; the step that fails later says why.
bool holds_own_entries(const fs::path& folder)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!is_work_name(it->path().filename())) {
            return true;
        }
    }
    return false;
}

// Absent, or a folder with no entries at all.
bool nothing_kept_in(const fs::path& folder)
{
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(folder, ec))) {
        return !ec;
    }
    const bool empty = fs::is_empty(folder, ec);
    return !ec && empty;
}

// Removes a previous copy of the kit's with its own mark last; a link or a
// file there goes as itself.
void remove_own_mark_last(const fs::path& folder, const std::string& own_mark)
{
    std::error_code ec;
    if (!own_mark.empty() && fs::is_directory(fs::symlink_status(folder, ec))) {
        std::vector<fs::path> names;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().filename() != own_mark) {
                names.push_back(it->path());
            }
        }
        for (const fs::path& name : names) {
            step_remove_all(name, ec);
        }
        step_remove(folder / own_mark, ec);
    }
    step_remove_all(folder, ec);
}

bool put_inner(const fs::path& stage, const fs::path& target, const std::string& own_mark, std::error_code& ec)
{
    if (!is_folder(stage)) {
        ec = errno_code(ENOENT);
        return false;
    }
    if (!own_mark_present(target, own_mark) && holds_own_entries(target)) {
        ec = errno_code(ENOTEMPTY);
        return false;
    }
    const fs::path old = target / kOldName;
    const fs::path marker = target / kFillingMarkerName;
    std::error_code ignored;
    // A marker left by an undo that could not move everything back guards
    // what is still in ".orvex-old": that is no leftover.
    const bool marker_stood = filling_marker_present(target.string());
    if (!marker_stood) {
        step_remove_all(old, ignored);
    }
    if (!write_filling_marker(target, "clear")) {
        ec = errno_code(EACCES);
        // Only a marker this call made; a folder of that name is not ours.
        if (!marker_stood && fs::is_regular_file(fs::symlink_status(marker, ignored))) {
            step_remove(marker, ignored);
        }
        return false;
    }

    std::vector<fs::path> moved_up;
    std::vector<fs::path> moved_aside;
    const SwapUndo undo{moved_up, target, stage, moved_aside};
    if (!move_entries(target, old, &moved_aside, ec)) {
        return undo_put_in_place(undo);
    }
    // The moves aside reach the disk before the marker says they are done.
    sync_path(old);
    if (!write_filling_marker(target, "up")) {
        ec = errno_code(EACCES);
        return undo_put_in_place(undo);
    }
    if (!move_entries(stage, target, &moved_up, ec)) {
        return undo_put_in_place(undo);
    }
    // The new copy is on the disk before what could bring back the old
    // one goes.
    sync_path(target);
    step_remove_all(old, ignored);
    step_remove_all(stage, ignored);
    return step_remove(marker, ec);
}

}  // namespace

std::string beside(const std::string& target, const char* suffix)
{
    std::string text = target;
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text + suffix;
}

bool is_work_name(const fs::path& name)
{
    const std::string& text = name.native();
    return text == kStageName || text == kOldName || text == kFillingMarkerName || text == kLockName;
}

fs::path old_folder_name()
{
    return kOldName;
}

bool write_filling_marker(const fs::path& folder, const std::string& phase)
{
    const fs::path marker = folder / kFillingMarkerName;
    if (file_step(FileStep::write, marker) != 0) {
        return false;
    }
    // Never through a link: the marker is truncated, and a link could name
    // any file.
    const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        return false;
    }
    const std::string text = std::string(kMarkerFirstLine) + "phase=" + phase + "\n";
    bool ok = file_step(FileStep::write, marker) == 0 && write_whole(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    // The marker is the swap's only journal: it is on the disk before the
    // renames that rely on it.
    return ok && sync_path(folder);
}

bool filling_marker_present(const std::string& folder)
{
    std::error_code ec;
    return fs::is_regular_file(fs::status(fs::path(folder) / kFillingMarkerName, ec));
}

std::string lock_path(const std::string& folder)
{
    if (is_folder(folder)) {
        return (fs::path(folder) / kLockName).string();
    }
    return beside(folder, ".lock");
}

bool move_entries(const fs::path& from, const fs::path& to, std::vector<fs::path>* moved, std::error_code& ec)
{
    ec.clear();
    fs::create_directories(to, ec);
    if (ec) {
        return false;
    }
    // Every name before the first rename, so the listing never sees its own
    // moves.
    std::vector<fs::path> names;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        fs::path name = it->path().filename();
        if (!is_work_name(name)) {
            names.push_back(std::move(name));
        }
    }
    if (ec) {
        return false;
    }
    for (const fs::path& name : names) {
        std::error_code ignored;
        step_remove_all(to / name, ignored);
        if (!step_rename(from / name, to / name, ec)) {
            return false;
        }
        if (moved != nullptr) {
            moved->push_back(name);
        }
    }
    return true;
}

bool undo_put_in_place(const SwapUndo& undo)
{
    std::error_code ignored;
    // Every rename is tried, whatever failed before it.
    for (const fs::path& name : undo.moved_up) {
        step_rename(undo.target / name, undo.stage / name, ignored);
    }
    const fs::path old = undo.target / kOldName;
    for (const fs::path& name : undo.moved_aside) {
        step_rename(old / name, undo.target / name, ignored);
    }
    sync_path(undo.target);
    sync_path(undo.stage);
    if (nothing_kept_in(old)) {
        step_remove_all(old, ignored);
        step_remove(undo.target / kFillingMarkerName, ignored);
    } else {
        // What could not go back stays where it is, journalled: the next
        // recovery moves it back when the stage is gone, or finishes the
        // new copy when the stage is still there.
        write_filling_marker(undo.target, "clear");
    }
    return false;
}

bool put_in_place(const std::string& stage, const std::string& target, const std::string& own_mark,
                  std::error_code& ec)
{
    ec.clear();
    const fs::path inner = fs::path(target) / kStageName;
    if (lexical(stage) != lexical(inner)) {
        return put_in_place_beside(stage, target, own_mark, ec);
    }
    // The stage by its plain name: a form such as "<target>/x/../.orvex-stage"
    // would stop resolving once "x" has moved aside.
    return put_inner(inner, target, own_mark, ec);
}

bool put_in_place_beside(const std::string& stage, const std::string& target, const std::string& own_mark,
                         std::error_code& ec)
{
    ec.clear();
    const fs::path old = beside(target, ".old");
    std::error_code status_ec;
    const bool existed = fs::exists(fs::status(target, status_ec));
    if (existed && !own_mark_present(target, own_mark)) {
        std::error_code empty_ec;
        const bool empty = fs::is_empty(target, empty_ec);
        if (empty_ec || !empty) {
            ec = errno_code(ENOTEMPTY);
            return false;
        }
    }
    // A "<target>.old" with the own mark is a copy the kit put there and
    // left behind. With the target missing it is the only previous copy,
    // so it goes only once the new one is in place.
    const bool old_is_ours = own_mark_present(old, own_mark);
    std::error_code ignored;
    if (existed) {
        const fs::file_status old_status = fs::symlink_status(old, ignored);
        if (old_is_ours || !fs::exists(old_status) || (fs::is_directory(old_status) && nothing_kept_in(old))) {
            remove_own_mark_last(old, own_mark);
        } else {
            // Someone else's: the previous copy will not take its name.
            ec = errno_code(fs::is_directory(old_status) ? ENOTEMPTY : EEXIST);
            return false;
        }
        // The new copy and the previous one trade names in one step: the
        // target is never missing, whenever the process ends.
        if (step_exchange(stage, target, ec)) {
            sync_path(fs::path(beside(target, "")).parent_path().empty() ? fs::path(".")
                                                                          : fs::path(beside(target, "")).parent_path());
            // The previous copy, now under the stage's name, goes by
            // "<target>.old", its own mark last, so that a stop on the way
            // leaves a leftover that is known as the kit's.
            remove_own_mark_last(step_rename(stage, old, ignored) ? old : fs::path(stage), own_mark);
            return true;
        }
        if (ec.value() != EINVAL && ec.value() != ENOSYS) {
            return false;
        }
        // A file system that cannot trade two names: the previous copy
        // moves aside first.
        if (!step_rename(target, old, ec)) {
            return false;
        }
    }
    const fs::path parent = fs::path(beside(target, "")).parent_path();
    if (!parent.empty()) {
        fs::create_directories(parent, ignored);
    }
    if (!step_rename(stage, target, ec)) {
        if (existed) {
            step_rename(old, target, ignored);
        }
        return false;
    }
    sync_path(parent.empty() ? fs::path(".") : parent);
    if (existed || old_is_ours) {
        remove_own_mark_last(old, own_mark);
    }
    return true;
}

}  // namespace orvex
