/*
 * Writes small texts through a temporary file beside the target. write_part_text makes and fills
 * the temporary, put_part_text renames it over the target, and replace_file_text runs the two in
 * that order. file_step may refuse either step with an errno value, and each failure path removes
 * the temporary.
 */
#include "orvex/files/io/file_text.h"

#include "orvex/files/io/fd_io.h"
#include "orvex/files/file_steps.h"
#include "orvex/files/io/part_file.h"
#include "orvex/files/io/whole_file.h"

#include <cerrno>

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
    // A refusal from file_step counts as the error of writing the temporary: errno takes its value
    // before fail removes it.
    if (const int refused = file_step(FileStep::write, temp); refused != 0) {
        errno = refused;
        return fail(temp);
    }
    const int fd = open_new_part(temp, path);
    if (fd < 0) {
        if (failed != nullptr) {
            *failed = temp;
        }
        return false;
    }
    bool ok = write_whole(fd, text.data(), text.size());
    // The close is checked too, since a late write error can show only there; it runs even when
    // the write already failed.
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
    // The errno kept is file_step's refusal first, else the rename's error.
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
