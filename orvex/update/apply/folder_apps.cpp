/*
 * Lists a folder's visible entries as app bundles, other folders and the first link to a folder,
 * then picks one bundle from that listing. It looks one folder deeper only when the top holds no
 * app and exactly one folder. list_apps fills a FolderApps that describe_folder_apps reads, and
 * both write their reason through a note pointer that may be null.
 */
#include "orvex/update/apply/folder_apps.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace orvex::sdl {

namespace {

bool is_app_name(const fs::path& path)
{
    return path.extension() == ".app";
}

}  // namespace

bool list_apps(const std::string& folder, FolderApps* found, std::string* note)
{
    std::string unused;
    note = note != nullptr ? note : &unused;
    *found = {};
    std::error_code ec;
    // A failed open or step leaves ec set; the loop stops, and the check after it reports the
    // folder as unreadable.
    for (fs::directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {
        if (ec) {
            break;
        }
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        if (name.empty() || name.front() == '.') {
            continue;
        }
        std::error_code kind_ec;
        const fs::file_status own = it->symlink_status(kind_ec);
        // symlink_status looks at the entry itself, so a link is sorted here and is never counted
        // as an app or a folder.
        if (fs::is_symlink(own)) {
            if (is_app_name(path)) {
                *note = path.string() + " is a link, not an app";
                return false;
            }
            // Only the first link to a folder is kept; it is reported only when the folder holds
            // no app and no real folder.
            if (found->folder_link.empty() && name != "Applications" && fs::is_directory(fs::status(path, kind_ec))) {
                found->folder_link = name;
            }
        } else if (fs::is_directory(own)) {
            (is_app_name(path) ? found->apps : found->folders).push_back(path.string());
        }
    }
    if (ec) {
        *note = folder + " can't be read: " + ec.message();
        return false;
    }
    return true;
}

std::string describe_folder_apps(const std::string& folder, std::string* note)
{
    std::string unused;
    note = note != nullptr ? note : &unused;
    FolderApps found;
    if (!list_apps(folder, &found, note)) {
        return {};
    }
    if (found.apps.size() >= 2) {
        *note = "it holds " + std::to_string(found.apps.size()) + " apps";
        return {};
    }
    if (found.apps.size() == 1) {
        return found.apps.front();
    }
    if (found.folders.empty()) {
        *note = found.folder_link.empty() ? "it holds no app" : found.folder_link + " is a link, not a folder";
        return {};
    }
    if (found.folders.size() >= 2) {
        *note = "it holds no app and " + std::to_string(found.folders.size()) + " folders";
        return {};
    }
    // Exactly one sub-folder: it is searched once, with no further descent.
    const std::string sub_folder = found.folders.front();
    FolderApps inside;
    if (!list_apps(sub_folder, &inside, note)) {
        return {};
    }
    if (inside.apps.size() == 1) {
        return inside.apps.front();
    }
    *note = fs::path(sub_folder).filename().string() + " holds " + std::to_string(inside.apps.size()) + " apps";
    return {};
}

}  // namespace orvex::sdl
