#include "orvex/update/private/note_file.h"

#include "orvex/files/io/fd_io.h"
#include "orvex/files/io/file_handle.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

std::string note_path(const std::string& folder, const char* name)
{
    if (folder.empty()) {
        return {};
    }
    return (std::filesystem::path(folder) / name).string();
}

void make_note_folder(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
}

namespace {

int open_note(const std::string& path)
{
    // Not blocking: opening a FIFO for writing would wait for a reader.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
}

} // namespace

bool write_note_in_place(const std::string& path, std::string_view text)
{
    if (path.empty()) {
        return false;
    }
    int fd = open_note(path);
    struct stat status {};
    if (fd < 0 && errno == ELOOP && ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        // The note replaces whatever stood under its name; a link could
        // name any file of the player's.
        if (::unlink(path.c_str()) != 0) {
            return false;
        }
        fd = open_note(path);
    }
    FileHandle file(fd);
    if (!file.is_open() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    const bool written = write_whole(file.get(), text.data(), text.size());
    return file.close() && written;
}

} // namespace orvex
