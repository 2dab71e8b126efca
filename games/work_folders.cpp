#include "games/work_folders.h"

#include "orvex/private_temp.h"

#include <filesystem>
#include <system_error>

namespace sdlfe::games {

namespace fs = std::filesystem;

bool clear_leftover(const std::string& folder, const std::string& marker, std::string* error)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (ec || status.type() == fs::file_type::not_found) {
        return true;
    }
    if (status.type() == fs::file_type::directory && fs::exists(fs::path(folder) / marker, ec)) {
        fs::remove_all(folder, ec);
        if (ec) {
            if (error != nullptr) {
                *error = "an earlier try's " + folder + " could not be removed (" + ec.message() + ")";
            }
            return false;
        }
        return true;
    }
    if (error != nullptr) {
        *error = folder + " is in the way and is not the launcher's: move it and try again";
    }
    return false;
}

bool clear_staging(const std::string& folder) { return clear_leftover(folder, staging_marker, nullptr); }

std::string originals_temp_folder() { return orvex::private_temp_folder(originals_download_name, true, nullptr); }

} // namespace sdlfe::games
