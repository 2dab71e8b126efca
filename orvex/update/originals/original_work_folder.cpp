#include "orvex/update/originals/original_work_folder.h"

#include "orvex/files/file_steps.h"
#include "orvex/files/folders/marked_work_folder.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace orvex::sdl {

namespace fs = std::filesystem;

namespace {

// A real folder (not a link to one) holding the marker as a file of its
// own: what the kit made and may take away again.
bool is_marked_folder(const fs::path& folder)
{
    struct stat info = {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return false;
    }
    return lstat((folder / kOriginalMarkerName).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string original_work_folder(const std::string& base, const std::string& key, std::string* error)
{
    return orvex::marked_work_folder(base, kOriginalFolderPrefix + key, kOriginalMarkerName, kOriginalMarkerText,
                                     error);
}

void remove_original_work_folder(const std::string& folder)
{
    if (folder.empty() || !is_marked_folder(folder)) {
        return;
    }
    std::error_code ec;
    for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
        if (entry->path().filename() != kOriginalMarkerName) {
            return;
        }
    }
    if (ec) {
        return;
    }
    std::error_code ignored;
    orvex::step_remove(fs::path(folder) / kOriginalMarkerName, ignored);
    // Only an empty folder goes: whatever came in meanwhile stays.
    orvex::step_remove(folder, ignored);
}

void remove_stale_original_folders(const std::string& folder)
{
    if (folder.empty() || !is_marked_folder(folder)) {
        return;
    }
    std::error_code ignored;
    orvex::step_remove_all(folder, ignored);
}

}  // namespace orvex::sdl
