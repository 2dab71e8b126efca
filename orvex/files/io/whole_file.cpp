/*
 * Reads files whole, with or without a size bound, and puts a finished part file over its target
 * with an fsync before and after the rename. Both readers loop over read_retrying into a fixed
 * stack buffer and append to the caller's string.
 */
#include "orvex/files/io/whole_file.h"

#include "orvex/files/io/fd_io.h"
#include "orvex/files/io/regular_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

bool read_whole_file(const std::string& path, std::string* text, bool* opened)
{
    text->clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (opened != nullptr) {
        *opened = fd >= 0;
    }
    if (fd < 0) {
        return false;
    }
    char piece[65536];
    // A read error is kept apart from the end of the file, so that close cannot change errno
    // before it is set back.
    int failure = 0;
    for (;;) {
        const ssize_t got = read_retrying(fd, piece, sizeof piece);
        if (got < 0) {
            failure = errno;
        }
        if (got <= 0) {
            break;
        }
        text->append(piece, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (failure != 0) {
        errno = failure;
        return false;
    }
    return true;
}

bool read_bounded_file(const std::string& path, std::size_t most_bytes, std::string& text)
{
    text.clear();
    // A FIFO planted under the name would wait for a writer forever.
    const int fd = open_regular_file(path);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    // The size is checked first, so a file over the bound is refused before any byte is read: with
    // most_bytes 100, a file of 101 bytes gives false.
    bool read = ::fstat(fd, &status) == 0 && static_cast<std::uint64_t>(status.st_size) <= most_bytes;
    if (read) {
        text.reserve(static_cast<std::size_t>(status.st_size));
        char piece[16384];
        for (;;) {
            const ssize_t got = read_retrying(fd, piece, sizeof piece);
            if (got < 0 || text.size() + static_cast<std::size_t>(got) > most_bytes) {
                // A read error, or a file that grew past the bound meanwhile.
                read = false;
                break;
            }
            if (got == 0) {
                break;
            }
            text.append(piece, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    if (!read) {
        text.clear();
    }
    return read;
}

std::string read_bounded_file(const std::string& path, std::size_t most_bytes)
{
    std::string text;
    // The bool is dropped here; on any failure the other form has already left text empty.
    read_bounded_file(path, most_bytes, text);
    return text;
}

namespace {

bool flush_to_disk(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool flushed = ::fsync(fd) == 0;
    // errno is read right after fsync, since close may change it and callers read the failure from
    // it.
    const int failure = errno;
    ::close(fd);
    errno = failure;
    return flushed;
}

} // namespace

bool rename_part_into_place(const std::string& part, const std::string& target, std::error_code& error)
{
    error.clear();
    // Nothing is renamed unless the part's content reached the disk first, so a crash cannot leave
    // a target that is not whole.
    if (!flush_to_disk(part, O_RDONLY) || std::rename(part.c_str(), target.c_str()) != 0) {
        error = std::error_code(errno, std::generic_category());
        return false;
    }
    // The rename itself lasts only once the folder is written; that it did
    // not reach the disk yet is no reason to call the file not kept.
    std::string folder = std::filesystem::path(target).parent_path().string();
    // A target with no folder part, such as "notes.txt", has "." flushed; the result is not
    // checked.
    flush_to_disk(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
    return true;
}

} // namespace orvex
