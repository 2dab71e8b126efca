/*
 * Maps a game's current folder under "Hexfall" to its older place under "Tallowsoft". It also
 * moves such an older folder into the current place with one rename, but only when no existing
 * data there would be touched; remove_empty_folders tidies up emptied folders afterwards. The
 * checks run in order: the source must be a folder, it must hold something that matters, and the
 * target must be free or an empty folder.
 */
#include "orvex/data/older_family_folder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace orvex {

namespace fs = std::filesystem;

std::string older_family_folder(const std::string& usual)
{
    fs::path folder(usual);
    // Trailing separators leave an empty filename ("/a/Hexfall/K/"), so they are stripped; the
    // parent check stops at the root.
    while (!folder.empty() && folder.filename().empty() && folder.parent_path() != folder) {
        folder = folder.parent_path();
    }
    const fs::path family = folder.parent_path();
    // With "/h/Hexfall/K" the folder is "K" and the family is "Hexfall", which gives
    // "/h/Tallowsoft/K".
    if (folder.filename().empty() || family.filename() != "Hexfall") {
        return {};
    }
    return (family.parent_path() / "Tallowsoft" / folder.filename()).generic_string();
}

OldFolderMove move_old_family_folder(const std::string& from, const std::string& to,
                                     const std::vector<std::string>& kept)
{
    OldFolderMove result;
    if (from.empty() || to.empty()) {
        return result;
    }
    std::error_code ec;
    if (!fs::is_directory(fs::status(from, ec))) {
        return result;
    }
    bool something = false;
    // The loop stops at the first entry that is neither ".DS_Store" nor a kept name; if listing
    // fails, the folder counts as holding nothing.
    for (auto it = fs::directory_iterator(from, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name != ".DS_Store" && std::find(kept.begin(), kept.end(), name) == kept.end()) {
            something = true;
            break;
        }
    }
    if (!something) {
        return result;
    }
    const fs::file_status current = fs::status(to, ec);
    // A target that is a file, or a folder that is not empty, leaves outcome 0 and nothing moved.
    if (!ec && fs::exists(current)) {
        if (!fs::is_directory(current)) {
            return result;
        }
        const bool empty = fs::is_empty(to, ec);
        if (ec || !empty) {
            return result;
        }
        // The empty target is removed so that the rename finds the name free.
        fs::remove(to, ec);
        if (ec) {
            result.outcome = 2;
            result.message = "cannot replace the empty " + to + ": " + ec.message();
            return result;
        }
    }
    fs::create_directories(fs::path(to).parent_path(), ec);
    fs::rename(from, to, ec);
    if (ec) {
        // Put an emptied current place back.
        std::error_code ignored;
        // This recreates the empty folder removed above, so the current place exists again.
        fs::create_directories(to, ignored);
        result.outcome = 2;
        result.message = "cannot move " + from + " to " + to;
        return result;
    }
    result.outcome = 1;
    return result;
}

void remove_empty_folders(const std::string& folder, int levels)
{
    fs::path current(folder);
    for (int level = 0; level < levels && !current.empty(); ++level) {
        std::error_code ec;
        // symlink_status keeps a link from ever being followed or removed; the climb stops at the
        // first folder that is not empty.
        if (!fs::is_directory(fs::symlink_status(current, ec)) || !fs::is_empty(current, ec) || ec) {
            return;
        }
        if (!fs::remove(current, ec)) {
            return;
        }
        current = current.parent_path();
    }
}

} // namespace orvex
