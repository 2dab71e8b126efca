/*
 * Replaces a file's text in two stages. write_part_text writes the whole text to "<path><suffix>"
 * with the old file's permission bits. put_part_text then moves that part over the path with
 * rename_part_into_place. Both stages ask the step hook first. On failure the part file is
 * unlinked and errno holds the cause. replace_file_text chains the two and reports in *failed the
 * name that failed.
 */
#include "orvex/files/file_text.h"

#include "orvex/files/fd_io.h"
#include "orvex/files/file_steps.h"
#include "orvex/files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace orvex {

bool write_part_text(const std::string& path, std::string_view text, const std::string& temp_suffix,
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
    // Only a regular file lends its mode; a new file's part keeps 0644 less the umask.
    const bool had_old = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // Only a leftover of our own can stand under the temporary name.
    ::unlink(temp.c_str());
    if (const int refused = file_step(FileStep::write, temp); refused != 0) {
        errno = refused;
        return fail(temp);
    }
    // After the unlink, O_EXCL makes the part always freshly created, and O_NOFOLLOW refuses a
    // link placed under the part's name.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Nothing was created, so there is no part to unlink.
        if (failed != nullptr) {
            *failed = temp;
        }
        return false;
    }
    bool ok = true;
    if (had_old && ::fchmod(fd, old.st_mode & 07777) != 0) {
        ok = false;
    }
    // Each step runs even after an earlier failure, so the descriptor is always closed; ok
    // collects the failures.
    ok = write_whole(fd, text.data(), text.size()) && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        return fail(temp);
    }
    return true;
}

bool put_part_text(const std::string& path, const std::string& temp_suffix)
{
    const std::string temp = path + temp_suffix;
    std::error_code ec;
    const int refused = file_step(FileStep::rename, temp);
    if (refused == 0 && rename_part_into_place(temp, path, ec)) {
        return true;
    }
    // The hook's errno wins; otherwise the rename's error is passed out through errno.
    const int failure = refused != 0 ? refused : ec.value();
    ::unlink(temp.c_str());
    errno = failure;
    return false;
}

bool replace_file_text(const std::string& path, std::string_view text, const std::string& temp_suffix,
                       std::string* failed)
{
    if (!write_part_text(path, text, temp_suffix, failed)) {
        return false;
    }
    if (!put_part_text(path, temp_suffix)) {
        if (failed != nullptr) {
            *failed = path;
        }
        return false;
    }
    return true;
}

bool write_text_file(const std::string& path, std::string_view text)
{
    return replace_file_text(path, text);
}

} // namespace orvex
