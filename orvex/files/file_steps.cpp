/*
 * Wraps each file system change in a check against a process-wide test hook, so any rename, link
 * or removal can be refused with an errno before it happens. The hook and the flush watch are held
 * in atomics and loaded on each call. The no-replace rename and the exchange use renameat2 flags.
 * When the no-replace flag is unsupported, a file falls back to link then unlink, and a folder to
 * an existence check then rename.
 */
#include "orvex/files/file_steps.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace orvex {

namespace {

std::atomic<FileStepHook> step_hook{nullptr};
std::atomic<FlushWatch> flush_watch{nullptr};

// Turns a nonzero hook answer into ec in the generic category and reports the step as refused.
bool refused_by_hook(FileStep step, const fs::path& path, std::error_code& ec)
{
    const int code = file_step(step, path);
    if (code != 0) {
        ec.assign(code, std::generic_category());
        return true;
    }
    return false;
}

bool remove_step(const fs::path& path, bool with_contents, std::error_code& ec)
{
    ec.clear();
    // An absent path succeeds before the hook is asked, so removing nothing is never refused;
    // symlink_status keeps a dangling link from counting as absent.
    if (!fs::exists(fs::symlink_status(path, ec))) {
        ec.clear();
        return true;
    }
    if (refused_by_hook(FileStep::remove, path, ec)) {
        return false;
    }
    if (with_contents) {
        fs::remove_all(path, ec);
    } else {
        fs::remove(path, ec);
    }
    return !ec;
}

}  // namespace

void set_file_step_hook(FileStepHook hook)
{
    step_hook.store(hook);
}

int file_step(FileStep step, const fs::path& path)
{
    const FileStepHook hook = step_hook.load();
    return hook == nullptr ? 0 : hook(step, path);
}

bool step_rename(const fs::path& from, const fs::path& to, std::error_code& ec)
{
    ec.clear();
    if (refused_by_hook(FileStep::rename, from, ec)) {
        return false;
    }
    fs::rename(from, to, ec);
    return !ec;
}

bool step_rename_no_replace(const fs::path& from, const fs::path& to, std::error_code& ec)
{
    ec.clear();
    if (refused_by_hook(FileStep::rename, from, ec)) {
        return false;
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // Only EINVAL and ENOSYS are taken to mean the flag is unsupported; any other errno, EEXIST
    // included, is returned as the answer.
    if (errno != EINVAL && errno != ENOSYS) {
        ec.assign(errno, std::generic_category());
        return false;
    }
    const fs::file_status status = fs::symlink_status(from, ec);
    if (ec) {
        return false;
    }
    if (!fs::is_directory(status)) {
        // link(2) never replaces; the name at `from` then goes.
        if (::link(from.c_str(), to.c_str()) != 0) {
            ec.assign(errno, std::generic_category());
            return false;
        }
        ::unlink(from.c_str());
        return true;
    }
    // Folders cannot be hard-linked, so the fallback refuses when anything, even a dangling link,
    // stands at `to`, and otherwise uses a plain rename.
    if (fs::exists(fs::symlink_status(to, ec))) {
        ec = std::make_error_code(std::errc::file_exists);
        return false;
    }
    fs::rename(from, to, ec);
    return !ec;
}

bool step_exchange(const fs::path& from, const fs::path& to, std::error_code& ec)
{
    ec.clear();
    if (refused_by_hook(FileStep::rename, from, ec)) {
        return false;
    }
    // There is no fallback: a missing name or a file system without exchange support fails with
    // errno.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) != 0) {
        ec.assign(errno, std::generic_category());
        return false;
    }
    return true;
}

bool step_link(const fs::path& from, const fs::path& to, std::error_code& ec)
{
    ec.clear();
    if (refused_by_hook(FileStep::write, to, ec)) {
        return false;
    }
    if (::link(from.c_str(), to.c_str()) != 0) {
        ec.assign(errno, std::generic_category());
        return false;
    }
    return true;
}

bool step_remove(const fs::path& path, std::error_code& ec)
{
    return remove_step(path, false, ec);
}

bool step_remove_all(const fs::path& path, std::error_code& ec)
{
    return remove_step(path, true, ec);
}

bool sync_path(const fs::path& path)
{
    // O_NOFOLLOW makes opening a symbolic link fail, so sync_path returns false for a link rather
    // than flushing its target.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    // EINVAL: a file system that cannot flush this kind of file.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const bool closed = ::close(fd) == 0;
    // The watch hears only of a flush that succeeded or hit EINVAL, even when the close then
    // fails.
    if (const FlushWatch watch = flush_watch.load(); watch != nullptr && synced) {
        watch(path);
    }
    return closed && synced;
}

void set_flush_watch(FlushWatch watch)
{
    flush_watch.store(watch);
}

}  // namespace orvex
