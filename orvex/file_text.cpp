/*
 * Reads a file whole, and replaces one through a temporary file beside it. The temporary file is
 * flushed before a rename over the target, and then the containing folder is flushed too. Because
 * the rename is atomic, a reader sees either the whole old content or the whole new content.
 */
#include "orvex/file_text.h"

#include "orvex/fd_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace orvex {

namespace {

void sync_folder_of(const std::string& path)
{
    // A bare file name has no parent, so its folder is the current one.
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) {
        folder = ".";
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool read_file_text(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream whole;
    whole << in.rdbuf();
    if (in.bad()) {
        return false;
    }
    text = whole.str();
    return true;
}

bool replace_file_text(const std::string& path, std::string_view text, const std::string& temp_suffix,
                       std::string* failed)
{
    const std::string temp = path + temp_suffix;
    const auto fail = [&](const std::string& name) {
        ::unlink(temp.c_str());
        if (failed != nullptr) {
            *failed = name;
        }
        return false;
    };
    struct stat old {};
    const bool had_old = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // Only a leftover of our own can stand under the temporary name.
    ::unlink(temp.c_str());
    // O_EXCL and O_NOFOLLOW make the open fail if anything, a link included, appeared under the
    // temporary name after the unlink, rather than writing through it.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (failed != nullptr) {
            *failed = temp;
        }
        return false;
    }
    bool ok = true;
    // An existing regular file's permission bits carry over to the replacement. A new file gets
    // 0644, reduced by the umask.
    if (had_old && ::fchmod(fd, old.st_mode & 07777) != 0) {
        ok = false;
    }
    ok = ok && write_whole(fd, text.data(), text.size());
    // The rename must not reach the disk before the content does.
    ok = ok && ::fsync(fd) == 0;
    // close runs even after an earlier failure, so the descriptor is always released.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        return fail(temp);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        return fail(path);
    }
    sync_folder_of(path);
    return true;
}

} // namespace orvex
