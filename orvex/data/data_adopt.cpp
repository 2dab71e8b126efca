/*
 * Removes the old copy's files after a data move, but only once locate_data_folder confirms that
 * the folder in use is the new one. For a folder other than the usual one, the old folder must
 * also carry the marker, and every copied name must exist as a regular file in the new folder.
 * Files are deleted first, then their emptied folders (deepest first), then the marker and the old
 * folder itself.
 */
#include "orvex/data/data_move.h"

#include "orvex/data/data_folder.h"
#include "orvex/data/data_paths.h"
#include "orvex/files/paths/path_kind.h"

#include <filesystem>
#include <system_error>

namespace orvex {

namespace fs = std::filesystem;

OldCopyRemoval adopt_data_copy(const std::string& old, const std::string& new_folder,
                               const std::vector<std::string>& copied, const std::string& usual,
                               const DataGame& game)
{
    OldCopyRemoval removal;
    const DataFolderLocation where = locate_data_folder(usual, game);
    // This also refuses when old and new are the same folder, where deleting would remove the only
    // copy.
    if (!where.problem.empty() || !same_folder(where.folder, new_folder) || same_folder(old, new_folder)) {
        removal.message = "Your data folder is not the new one, so the old copy was kept.";
        return removal;
    }
    const bool old_is_usual = same_folder(old, usual);
    std::error_code ec;
    if (!old_is_usual && !name_taken(fs::path(old) / data_marker_name)) {
        removal.message = "That folder is not marked as ours, so the old copy was kept.";
        return removal;
    }
    for (const std::string& name : copied) {
        if (!fs::is_regular_file(fs::status(fs::path(new_folder) / name, ec))) {
            removal.message = "The new copy lacks " + name + ", so the old copy was kept.";
            return removal;
        }
    }
    for (const std::string& name : copied) {
        const bool gone = fs::remove(fs::path(old) / name, ec);
        if (ec) {
            removal.kept.push_back(name);
        } else if (gone) {
            ++removal.removed;
        }
    }
    // folders_of lists the deepest folders first, so an inner folder is gone before its parent is
    // tried. fs::remove leaves a folder that still holds entries.
    for (const std::string& folder : folders_of(copied)) {
        fs::remove(fs::path(old) / folder, ec);
    }
    // The usual folder is never removed. A marked folder elsewhere goes only when no file failed
    // to be deleted.
    if (!old_is_usual && removal.kept.empty() && name_taken(fs::path(old) / data_marker_name)) {
        fs::remove(fs::path(old) / data_marker_name, ec);
        fs::remove(old, ec);
    }
    return removal;
}

} // namespace orvex
