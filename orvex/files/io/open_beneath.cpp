/*
 * Walks a relative path down from a folder one part at a time with openat. Each step takes over
 * the descriptor of the step before and closes it, so only the descriptor of the last folder stays
 * open.
 */
#include "orvex/files/io/open_beneath.h"

#include "orvex/files/paths/relative_path.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The next folder below `parent`, made first when asked. Closes `parent`.
int step_down(int parent, const std::string& part, bool make_folders)
{
    if (make_folders && ::mkdirat(parent, part.c_str(), 0755) != 0 && errno != EEXIST) {
        const int failed = errno;
        ::close(parent);
        errno = failed;
        return -1;
    }
    const int child = ::openat(parent, part.c_str(), kFolderFlags);
    // errno is kept at once, because fstatat and close below may change it.
    int failed = errno;
    // O_DIRECTORY makes a link fail as no folder; tell the two apart.
    struct stat status {};
    if (child < 0 && failed == ENOTDIR && ::fstatat(parent, part.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(status.st_mode)) {
        failed = ELOOP;
    }
    ::close(parent);
    errno = failed;
    return child;
}

} // namespace

int open_parent_beneath(const std::string& folder, const std::string& relative, bool make_folders,
                        std::string& last)
{
    if (!is_plain_relative_path(relative)) {
        errno = EINVAL;
        return -1;
    }
    int fd = ::open(folder.c_str(), kFolderFlags);
    std::size_t start = 0;
    // For "a/b/c.txt" the loop steps into a, then b, and stops when no slash is left, so last
    // becomes "c.txt"; a failed step ends the loop with fd at -1.
    for (std::size_t slash = relative.find('/'); fd >= 0 && slash != std::string::npos;
         slash = relative.find('/', start)) {
        fd = step_down(fd, relative.substr(start, slash - start), make_folders);
        start = slash + 1;
    }
    if (fd >= 0) {
        last = relative.substr(start);
    }
    return fd;
}

} // namespace orvex
