#include "orvex/update/apply/copy_as_is.h"

#include "orvex/files/io/fd_io.h"
#include "orvex/files/io/file_handle.h"
#include "orvex/files/file_steps.h"
#include "orvex/update/apply/worker_threads.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace orvex {

namespace {

constexpr std::size_t kBlockBytes = 1 << 20;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kModeBits = 07777;

std::error_code last_error()
{
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

// A file or folder made, with its mode. A mode that lets the owner do all
// he needs to fill it (read a file again, write into a folder) is given at
// once; any other only once the content is in (settle()).
struct Made {
    fs::path path;
    mode_t mode = 0;
    bool mode_given = false;
};

struct FileJob {
    fs::path from;
    Made made;
};

// The work of one copy, shared by the walk and the copying threads. The
// first failure stops everyone.
class CopyWork {
public:
    void fail(const std::error_code& ec)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!error_) {
            error_ = ec;
        }
        failed_.store(true);
        ready_.notify_all();
    }
    bool failed() const { return failed_.load(); }
    std::error_code error() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return error_;
    }

    void push(FileJob job)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
        ready_.notify_one();
    }
    // False once no job is left and none will come, or after a failure.
    bool pop(FileJob& job)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return failed_.load() || closed_ || !jobs_.empty(); });
        if (failed_.load() || jobs_.empty()) {
            return false;
        }
        job = std::move(jobs_.front());
        jobs_.pop_front();
        return true;
    }
    void close()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        ready_.notify_all();
    }

    // Every file and folder made, for the modes and the flush at the end.
    std::vector<Made> files;
    std::vector<Made> folders;

private:
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<FileJob> jobs_;
    bool closed_ = false;
    std::atomic<bool> failed_{false};
    std::error_code error_;
};

Made made_file(const fs::path& path, mode_t mode)
{
    return {path, mode, (mode & S_IRUSR) != 0};
}

// The bytes of the open file `source` into the new file made.path, which
// stays the owner's alone until its mode is given.
bool copy_bytes(int source, const Made& made, unsigned char* buffer, std::error_code& ec)
{
    FileHandle sink(::open(made.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!sink.is_open()) {
        ec = last_error();
        return false;
    }
    bool in_kernel = true;
    std::uint64_t done = 0;
    for (;;) {
        const ssize_t got = copy_block(source, sink.get(), buffer, kBlockBytes, done, in_kernel);
        if (got < 0) {
            ec = last_error();
            return false;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::uint64_t>(got);
    }
    // After the bytes: a write takes setuid and setgid bits away again.
    if (made.mode_given && ::fchmod(sink.get(), made.mode & kModeBits) != 0) {
        ec = last_error();
        return false;
    }
    // The disk starts on the bytes now; the flush at the end then mostly
    // finds them written.
    ::sync_file_range(sink.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    if (!sink.close()) {
        ec = last_error();
        return false;
    }
    return true;
}

bool copy_job(const FileJob& job, unsigned char* buffer, std::error_code& ec)
{
    const FileHandle source(::open(job.from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!source.is_open()) {
        ec = last_error();
        return false;
    }
    return copy_bytes(source.get(), job.made, buffer, ec);
}

void copy_files(CopyWork& work)
{
    const auto buffer = std::make_unique<unsigned char[]>(kBlockBytes);
    FileJob job;
    while (work.pop(job)) {
        std::error_code ec;
        if (!copy_job(job, buffer.get(), ec)) {
            work.fail(ec);
        }
    }
}

std::vector<std::string> names_in(int folder_fd, std::error_code& ec)
{
    std::vector<std::string> names;
    const int listing_fd = ::dup(folder_fd);
    if (listing_fd < 0) {
        ec = last_error();
        return names;
    }
    DIR* listing = ::fdopendir(listing_fd);
    if (listing == nullptr) {
        ec = last_error();
        ::close(listing_fd);
        return names;
    }
    ::rewinddir(listing);
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (entry == nullptr) {
            if (errno != 0) {
                ec = last_error();
            }
            break;
        }
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(listing);
    return names;
}

bool copy_link(int from_fd, int into_fd, const std::string& name, std::error_code& ec)
{
    std::string target(4096, '\0');
    const ssize_t length = ::readlinkat(from_fd, name.c_str(), target.data(), target.size());
    if (length < 0) {
        ec = last_error();
        return false;
    }
    if (static_cast<std::size_t>(length) >= target.size()) {
        ec.assign(ENAMETOOLONG, std::generic_category());
        return false;
    }
    target.resize(static_cast<std::size_t>(length));
    if (::symlinkat(target.c_str(), into_fd, name.c_str()) != 0) {
        ec = last_error();
        return false;
    }
    return true;
}

// Makes the folders and links of one level here, and hands its files to
// the copying threads (or copies them at once when there are none).
bool walk(int from_fd, int into_fd, const fs::path& from, const fs::path& into, CopyWork& work, bool threaded,
          unsigned char* buffer, std::error_code& ec)
{
    const std::vector<std::string> names = names_in(from_fd, ec);
    if (ec) {
        return false;
    }
    for (const std::string& name : names) {
        if (work.failed()) {
            return false;
        }
        struct stat info {};
        if (::fstatat(from_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            ec = last_error();
            return false;
        }
        const fs::path to = into / name;
        if (const int refused = file_step(FileStep::write, to); refused != 0) {
            ec.assign(refused, std::generic_category());
            return false;
        }
        if (S_ISDIR(info.st_mode)) {
            // Owner-only until its content is in: its own mode may forbid
            // writing into it.
            if (::mkdirat(into_fd, name.c_str(), 0700) != 0) {
                ec = last_error();
                return false;
            }
            const Made folder{to, info.st_mode, (info.st_mode & S_IRWXU) == S_IRWXU};
            work.folders.push_back(folder);
            FileHandle sub_from(::openat(from_fd, name.c_str(), kFolderFlags));
            FileHandle sub_into(::openat(into_fd, name.c_str(), kFolderFlags));
            if (!sub_from.is_open() || !sub_into.is_open() ||
                (folder.mode_given && ::fchmod(sub_into.get(), folder.mode & kModeBits) != 0)) {
                ec = last_error();
                return false;
            }
            if (!walk(sub_from.get(), sub_into.get(), from / name, to, work, threaded, buffer, ec)) {
                return false;
            }
        } else if (S_ISREG(info.st_mode)) {
            FileJob job{from / name, made_file(to, info.st_mode)};
            work.files.push_back(job.made);
            if (threaded) {
                work.push(std::move(job));
            } else if (!copy_job(job, buffer, ec)) {
                return false;
            }
        } else if (S_ISLNK(info.st_mode)) {
            if (!copy_link(from_fd, into_fd, name, ec)) {
                return false;
            }
        } else {
            ec.assign(EOPNOTSUPP, std::generic_category());
            return false;
        }
    }
    return true;
}

// Gives a file or folder made here its mode when it has none yet, and puts
// it on the disk, mode included. A metadata change right before each flush
// would make every flush commit on its own: only the rare late mode does.
bool settle(const Made& made, std::error_code& ec)
{
    const FileHandle handle(::open(made.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // EINVAL: a file system that cannot flush this kind of file.
    if (!handle.is_open() || (!made.mode_given && ::fchmod(handle.get(), made.mode & kModeBits) != 0) ||
        (::fsync(handle.get()) != 0 && errno != EINVAL)) {
        ec = last_error();
        return false;
    }
    return true;
}

// Every file settled, on a few threads: on most file systems the first
// flush commits what the others would, and they return at once.
bool settle_files(const std::vector<Made>& files, std::error_code& ec)
{
    CopyWork outcome;
    std::atomic<std::size_t> next{0};
    const auto body = [&] {
        for (std::size_t i = next++; i < files.size() && !outcome.failed(); i = next++) {
            std::error_code file_ec;
            if (!settle(files[i], file_ec)) {
                outcome.fail(file_ec);
            }
        }
    };
    run_on_workers(body);
    ec = outcome.error();
    return !ec;
}

} // namespace

bool copy_as_is(const fs::path& from, const fs::path& into, std::error_code& ec)
{
    ec.clear();
    FileHandle from_fd(::open(from.c_str(), kFolderFlags));
    FileHandle into_fd(::open(into.c_str(), kFolderFlags));
    if (!from_fd.is_open() || !into_fd.is_open()) {
        ec = last_error();
        return false;
    }

    CopyWork work;
    WorkerThreads copiers([&work] { copy_files(work); });
    const auto buffer = std::make_unique<unsigned char[]>(copiers.none() ? kBlockBytes : 0);
    std::error_code walk_ec;
    if (!walk(from_fd.get(), into_fd.get(), from, into, work, !copiers.none(), buffer.get(), walk_ec) && walk_ec) {
        work.fail(walk_ec);
    }
    work.close();
    copiers.join();
    if (work.failed()) {
        ec = work.error();
        return false;
    }

    if (!settle_files(work.files, ec)) {
        return false;
    }
    // Deepest first, while every folder above is still open to us: a
    // folder's own mode may forbid the way into the folders below it.
    for (auto it = work.folders.rbegin(); it != work.folders.rend(); ++it) {
        if (!settle(*it, ec)) {
            return false;
        }
    }
    errno = 0;
    if (!sync_path(into)) {
        ec = last_error();
        return false;
    }
    return true;
}

bool copy_file_as_is(const fs::path& from, const fs::path& to, std::error_code& ec)
{
    ec.clear();
    const FileHandle source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!source.is_open() || ::fstat(source.get(), &info) != 0) {
        ec = last_error();
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        ec.assign(EOPNOTSUPP, std::generic_category());
        return false;
    }
    if (const int refused = file_step(FileStep::write, to); refused != 0) {
        ec.assign(refused, std::generic_category());
        return false;
    }
    const auto buffer = std::make_unique<unsigned char[]>(kBlockBytes);
    const Made made = made_file(to, info.st_mode);
    return copy_bytes(source.get(), made, buffer.get(), ec) && settle(made, ec);
}

} // namespace orvex
