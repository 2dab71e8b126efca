#include "games/work_folders.h"

#include "orvex/files/file_steps.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/files/folders/private_temp.h"

#include <filesystem>
#include <system_error>

namespace sdlfe::games {

namespace fs = std::filesystem;

bool clear_leftover(const std::string& folder, const std::string& marker, std::string* error)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (ec || !fs::exists(status)) {
        return true;
    }
    // An empty folder is what a removal stopped between the marker and the
    // folder itself leaves: nothing is lost with it.
    if (fs::is_directory(status) && (orvex::name_taken(fs::path(folder) / marker) || fs::is_empty(folder, ec))) {
        if (!orvex::step_remove_all(folder, ec)) {
            set_error(error, "an earlier try's " + folder + " could not be removed (" + ec.message() + ")");
            return false;
        }
        return true;
    }
    set_error(error, folder + " is in the way and is not the launcher's: move it and try again");
    return false;
}

bool clear_staging(const std::string& folder) { return clear_leftover(folder, staging_marker, nullptr); }

namespace {

// `name` in the private base, which is made when missing; "" with `error`
// set when there is none.
std::string private_download_folder(const char* name, std::string* error)
{
    std::string why;
    const std::string folder = orvex::private_temp_folder(name, true, &why);
    if (folder.empty()) {
        set_error(error, why.empty() ? std::string("there is no temporary folder to download into") : why);
    }
    return folder;
}

} // namespace

std::string originals_temp_folder(std::string* error) { return private_download_folder(originals_download_name, error); }

std::string games_temp_folder(std::string* error)
{
    const std::string folder = private_download_folder(games_download_name, error);
    return !folder.empty() && orvex::make_private_folder(folder, error) ? folder : std::string();
}

} // namespace sdlfe::games
