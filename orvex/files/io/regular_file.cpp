/*
 * Opens a path for reading only after fstat shows a regular file, and wraps that descriptor in a
 * stdio stream when one is wanted.
 */
#include "orvex/files/io/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

int open_regular_file(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::FILE* open_regular_stream(const std::string& path)
{
    const int fd = open_regular_file(path);
    if (fd < 0) {
        return nullptr;
    }
    // Blocking again, as any other stream: the flag only kept the open from
    // waiting.
    const int flags = ::fcntl(fd, F_GETFL);
    // When fcntl or fdopen fails, the descriptor is still this function's own and is closed below.
    std::FILE* file = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? ::fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        ::close(fd);
    }
    return file;
}

} // namespace orvex
