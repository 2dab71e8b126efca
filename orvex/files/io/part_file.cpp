#include "orvex/files/io/part_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

int open_new_part(const std::string& part, const std::string& target)
{
    struct stat old {};
    const bool had_old = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // Only a leftover of our own can stand under the part's name.
    ::unlink(part.c_str());
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        return -1;
    }
    if (had_old && ::fchmod(fd, old.st_mode & 07777) != 0) {
        const int failure = errno;
        ::close(fd);
        ::unlink(part.c_str());
        errno = failure;
        return -1;
    }
    return fd;
}

} // namespace orvex
