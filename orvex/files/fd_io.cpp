/*
 * Thin loops over read(2) and write(2) that retry after EINTR; write_whole also moves past short
 * writes until every byte is written.
 */
#include "orvex/files/fd_io.h"

#include <cerrno>
#include <unistd.h>

namespace orvex {

ssize_t read_retrying(int fd, void* into, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(fd, into, size);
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
        // A write of zero bytes would loop forever, so it fails like any other error.
        if (put <= 0) {
            return false;
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

} // namespace orvex
