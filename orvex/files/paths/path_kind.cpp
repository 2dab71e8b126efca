/*
 * Asks std::filesystem for a path's status with an error_code, so nothing throws; status follows
 * links and symlink_status does not.
 */
#include "orvex/files/paths/path_kind.h"

#include <system_error>

namespace orvex {

namespace fs = std::filesystem;

namespace {

bool known(fs::file_type type)
{
    // An unreadable status gives none and a missing path not_found; both mean nothing is there.
    return type != fs::file_type::none && type != fs::file_type::not_found;
}

} // namespace

bool path_exists(const fs::path& path)
{
    std::error_code ec;
    return known(fs::status(path, ec).type());
}

bool name_taken(const fs::path& path)
{
    std::error_code ec;
    return known(fs::symlink_status(path, ec).type());
}

bool is_folder(const fs::path& path)
{
    std::error_code ec;
    return fs::is_directory(fs::status(path, ec));
}

bool is_real_folder(const fs::path& path)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(path, ec));
}

} // namespace orvex
