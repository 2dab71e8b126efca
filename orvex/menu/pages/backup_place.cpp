#include "orvex/menu/pages/backup_place.h"

#include <filesystem>
#include <system_error>

namespace orvex::sdl {

std::string backup_place(const std::string& data_folder, const std::string& backup_folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // Both as absolute, plain paths: the backup's folder comes absolute, the
    // game's data folder may not, nor be free of "." and "..".
    fs::path base = fs::absolute(fs::path(data_folder), ec).lexically_normal();
    if (ec || data_folder.empty()) {
        return backup_folder;
    }
    if (!base.has_filename() && base != base.root_path()) {
        base = base.parent_path();  // a trailing "/"
    }
    const fs::path backup = fs::absolute(fs::path(backup_folder), ec).lexically_normal();
    if (ec) {
        return backup_folder;
    }
    const std::string relative = backup.lexically_relative(base).generic_string();
    if (relative.empty() || (relative.size() > 1 && relative.starts_with(".."))) {
        return backup_folder;
    }
    return relative;
}

} // namespace orvex::sdl
