#ifndef ORVEX_FILES_IO_FILE_HANDLE_H
#define ORVEX_FILES_IO_FILE_HANDLE_H

#include <unistd.h>

#include <utility>

namespace orvex {

// An open file descriptor, closed whatever way the scope is left.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd(fd) {}
    ~FileHandle()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd; }
    bool is_open() const { return fd >= 0; }
    // Closes now; false when the close reports a failure (a late write error).
    bool close()
    {
        const int was = std::exchange(fd, -1);
        return was < 0 || ::close(was) == 0;
    }

private:
    int fd = -1;
};

} // namespace orvex

#endif
