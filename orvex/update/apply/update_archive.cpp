#include "orvex/update/apply/update_archive.h"

#include "orvex/archive/archive_reader.h"
#include "orvex/files/io/fd_io.h"
#include "orvex/files/io/file_handle.h"
#include "orvex/files/file_steps.h"
#include "orvex/files/io/open_beneath.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/files/copies/put_in_place.h"
#include "orvex/files/paths/relative_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace orvex {

namespace {

constexpr std::size_t buffer_bytes = 65536;

// The folder an entry goes into, opened beneath the target one part at a
// time and never through a link. Entries of one folder mostly follow each
// other, so the last folder's descriptor is kept for the next entry.
class EntryFolders {
public:
    explicit EntryFolders(std::string target) : target(std::move(target)) {}
    ~EntryFolders() { close_current(); }
    EntryFolders(const EntryFolders&) = delete;
    EntryFolders& operator=(const EntryFolders&) = delete;

    // The descriptor of the folder that holds `plain` (made with the folders
    // above it when missing) and the entry's own name in `last`; -1 when a
    // folder on the way could not be made or opened.
    int holder_of(const std::string& plain, std::string& last)
    {
        const std::size_t slash = plain.rfind('/');
        const std::string parent = slash == std::string::npos ? std::string() : plain.substr(0, slash);
        last = slash == std::string::npos ? plain : plain.substr(slash + 1);
        if (fd < 0 || parent != current) {
            close_current();
            // Making folders costs a refused mkdir for every part that is
            // there already: only when one is missing.
            std::string ignored;
            fd = open_parent_beneath(target, plain, false, ignored);
            if (fd < 0 && errno == ENOENT) {
                fd = open_parent_beneath(target, plain, true, ignored);
            }
            current = parent;
        }
        return fd;
    }

private:
    void close_current()
    {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }

    std::string target;
    std::string current;
    int fd = -1;
};

// A program or a library by its name alone, when the archive gave it no
// execute bit (a zip made on another system stores none).
bool executable_by_name(const std::string& plain)
{
    const std::size_t slash = plain.rfind('/');
    const std::string own = slash == std::string::npos ? plain : plain.substr(slash + 1);
    return own.find('.') == std::string::npos || own.find(".so") != std::string::npos;
}

void add_execute_bits(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) == 0) {
        ::fchmod(fd, (status.st_mode & 07777) | 0111);
    }
}

// Every failure of one unpacking: what it made goes, the reason stays.
class Unpacking {
public:
    Unpacking(std::string target, std::string& error) : target(std::move(target)), error(error) {}

    bool fail(const std::string& reason)
    {
        std::error_code ignored;
        fs::remove_all(target, ignored);
        fs::remove_all(beside(target, ".lift"), ignored);
        error = reason;
        return false;
    }

    const std::string target;

private:
    std::string& error;
};

bool make_folder(EntryFolders& folders, const std::string& plain)
{
    std::string last;
    const int holder = folders.holder_of(plain, last);
    if (holder < 0) {
        return false;
    }
    if (::mkdirat(holder, last.c_str(), 0755) == 0) {
        return true;
    }
    struct stat status {};
    return errno == EEXIST && ::fstatat(holder, last.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(status.st_mode);
}

// Copies the current entry into its file. False with the reason set.
bool write_file(ArchiveReader& reader, EntryFolders& folders, const std::string& plain, bool executable,
                std::vector<unsigned char>& buffer, std::string& reason)
{
    std::string last;
    const int holder = folders.holder_of(plain, last);
    FileHandle file(holder < 0 ? -1
                               : ::openat(holder, last.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                                          0666));
    bool written = file.is_open();
    for (std::int64_t got = 0; written;) {
        got = reader.read(buffer.data(), buffer.size());
        if (got < 0) {
            reason = "the download could not be read (" + reader.error + ")";
            return false;
        }
        if (got == 0) {
            break;
        }
        written = write_whole(file.get(), buffer.data(), static_cast<std::size_t>(got));
    }
    if (written && executable) {
        add_execute_bits(file.get());
    }
    if (!file.close() || !written) {
        reason = "a file could not be written: " + plain;
        return false;
    }
    return true;
}

// A package wrapped in one top folder: that folder's content becomes the
// target's. Nothing to do for any other layout.
bool lift_single_folder(Unpacking& unpacking)
{
    const fs::path target = unpacking.target;
    std::error_code ec;
    fs::path only;
    int entries = 0;
    for (fs::directory_iterator it(target, ec), end; !ec && it != end && entries < 2; it.increment(ec)) {
        only = it->path();
        ++entries;
    }
    if (ec) {
        return unpacking.fail("the download's folder could not be moved (" + ec.message() + ")");
    }
    if (entries != 1 || !is_real_folder(only)) {
        return true;
    }
    const fs::path lift = beside(unpacking.target, ".lift");
    if (!step_remove_all(lift, ec) || !step_rename(only, lift, ec) || !step_remove(target, ec) ||
        !step_rename(lift, target, ec)) {
        return unpacking.fail("the download's folder could not be moved (" + ec.message() + ")");
    }
    return true;
}

} // namespace

bool unpack_update_archive(const std::string& archive, const std::string& target, std::string& error)
{
    // A trailing '/' would make a dangling link at the target look free.
    const std::string place = beside(target, "");
    if (name_taken(place)) {
        error = target + " is in the way";
        return false;
    }
    ArchiveReader reader;
    if (!reader.open_file(archive)) {
        error = "the download could not be opened (" + reader.error + ")";
        return false;
    }
    std::error_code ec;
    fs::create_directories(place, ec);
    if (ec) {
        error = "the unpacking folder could not be made (" + ec.message() + ")";
        return false;
    }
    Unpacking unpacking(place, error);
    EntryFolders folders(place);
    std::vector<unsigned char> buffer(buffer_bytes);
    std::int64_t files = 0;
    ArchiveReader::Entry entry;
    while (reader.next(entry)) {
        if (entry.odd) {
            continue;
        }
        const std::string plain = plain_relative_path(entry.name);
        if (plain.empty()) {
            if (entry.name.empty() || entry.name == "/" || entry.name == "./") {
                continue;
            }
            return unpacking.fail("the download holds an unsafe path: " + entry.name);
        }
        if (entry.folder) {
            if (!make_folder(folders, plain)) {
                return unpacking.fail("a folder could not be made: " + plain);
            }
            continue;
        }
        const bool executable = (entry.perm & 0111) != 0 || executable_by_name(plain);
        std::string reason;
        if (!write_file(reader, folders, plain, executable, buffer, reason)) {
            return unpacking.fail(reason);
        }
        ++files;
    }
    if (!reader.error.empty()) {
        return unpacking.fail("the download could not be read (" + reader.error + ")");
    }
    if (files == 0) {
        return unpacking.fail("the download holds no files");
    }
    return lift_single_folder(unpacking);
}

} // namespace orvex
