/*
 * Low-level descriptor helpers: a read that retries after signals, a write that loops until every
 * byte is out, and a one-block copy that tries copy_file_range first and otherwise goes through
 * read_retrying and write_whole using the caller's buffer.
 */
#include "orvex/files/io/fd_io.h"

#include <cerrno>
#include <unistd.h>

namespace orvex {

ssize_t read_retrying(int fd, void* into, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(fd, into, size);
        // Only EINTR loops; a count, 0 at the end, or any other error goes back as it is.
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

bool write_whole(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t put = ::write(fd, bytes, size);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        // A write of 0 with bytes still left would loop for ever, so it counts as a failure.
        if (put <= 0) {
            return false;
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

ssize_t copy_block(int in, int out, unsigned char* buffer, std::size_t room, std::uint64_t done, bool& in_kernel)
{
    while (in_kernel) {
        const ssize_t moved = ::copy_file_range(in, nullptr, out, nullptr, room, 0);
        if (moved > 0) {
            return moved;
        }
        if (moved == 0) {
            // Some file systems (proc and the like) give nothing this way
            // for a file that has content.
            if (done > 0) {
                return 0;
            }
            // The first call gave 0 with nothing copied yet, so read() is tried, which tells an
            // empty file from one the kernel path cannot see.
            in_kernel = false;
            break;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF &&
            errno != EPERM && errno != ETXTBSY) {
            return -1;
        }
        in_kernel = false;
    }
    const ssize_t got = read_retrying(in, buffer, room);
    if (got <= 0) {
        return got;
    }
    return write_whole(out, buffer, static_cast<std::size_t>(got)) ? got : -1;
}

} // namespace orvex
