/*
 * Clears at start what earlier launcher runs left behind. Old answer files and downloads under the
 * private temporary base are swept; the ".old" and ".new" copies beside an AppImage target are
 * removed, or ".old" is put back when the program is missing. For a portable copy, a cut-short
 * update is finished or undone before the listed leftovers are removed. That order matters:
 * recovery can add aside names to the leftovers list that the next step reads.
 */
#include "games/self_update/update_cleanup.h"

#include "games/self_update/apply_update.h"
#include "games/self_update/update_journal.h"
#include "games/work_folders.h"
#include "net/transfers/ask.h"
#include "orvex/files/folders/private_temp.h"
#include "upgrades/self_update/launcher_update.h"
#include "upgrades/self_update/update_leftovers.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace sdlfe {

namespace fs = std::filesystem;

namespace {

void sweep_downloads()
{
    remove_old_answers();
    std::string error;
    const std::string base = orvex::private_temp_base(false, &error);
    // An empty base with no error message is skipped silently.
    if (base.empty()) {
        if (!error.empty()) {
            std::printf("kv3: launcher: the old downloads not looked at: %s\n", error.c_str());
        }
        return;
    }
    remove_old_downloads(fs::path(base) / update_download_name, std::nullopt);
    remove_old_downloads(fs::path(base) / games::games_download_name, std::nullopt);
    // Only the originals folder is swept with a marker passed; the other two get none.
    remove_old_downloads(fs::path(base) / games::originals_download_name, std::string(games::originals_marker));
}

// The ".old" and ".new" copies the program swap leaves beside the AppImage.
// Only plain files beside an AppImage are the swap's own. A stop between its
// two renames leaves the old program only as ".old": that one goes back.
void clear_program_copies(const std::string& target)
{
    if (target.empty() || fs::path(target).extension() != ".AppImage") {
        return;
    }
    for (const char* suffix : {".old", ".new"}) {
        const std::string name = target + suffix;
        std::error_code ec;
        // symlink_status keeps links and folders that carry these names out of reach.
        if (fs::symlink_status(name, ec).type() != fs::file_type::regular) {
            continue;
        }
        const bool target_missing = fs::symlink_status(target, ec).type() == fs::file_type::not_found;
        // With "Game.AppImage.old" present and "Game.AppImage" not found, ".old" is renamed back;
        // any ".new" is still removed.
        if (std::string(suffix) == ".old" && target_missing) {
            fs::rename(name, target, ec);
            if (!ec) {
                std::printf("kv3: launcher: update: the old copy %s put back, as the program was missing\n",
                            name.c_str());
            } else {
                std::printf("kv3: launcher: update: the old copy %s could not be put back (%s)\n", name.c_str(),
                            ec.message().c_str());
            }
            continue;
        }
        // Removal is reported only when something went and no error came back.
        if (fs::remove_all(name, ec) > 0 && !ec) {
            std::printf("kv3: launcher: update: the old copy %s removed\n", name.c_str());
        }
    }
}

// A listed leftover counts only when it names a replaced file inside the
// copy's folder.
bool is_leftover_name(const fs::path& normal)
{
    // After normalisation, empty and absolute names and names starting with ".." are rejected:
    // "../a.update-old" is refused, while "lib/../a.update-old" becomes "a.update-old" and is
    // accepted.
    if (normal.empty() || normal.has_root_path() || *normal.begin() == "..") {
        return false;
    }
    return normal.filename().string().find(".update-old") != std::string::npos;
}

void clear_portable_leftovers(const fs::path& folder)
{
    // Only entries whose removal failed are kept; rejected names and ones that are no longer
    // regular files drop off the list.
    std::vector<std::string> kept;
    std::size_t removed = 0;
    for (const std::string& entry : read_update_leftovers(folder)) {
        const fs::path normal = fs::path(entry).lexically_normal();
        if (!is_leftover_name(normal)) {
            continue;
        }
        const fs::path file = folder / normal;
        std::error_code ec;
        if (fs::symlink_status(file, ec).type() != fs::file_type::regular) {
            continue;
        }
        if (fs::remove(file, ec) && !ec) {
            ++removed;
        } else {
            kept.push_back(entry);
        }
    }
    // The list is rewritten even when empty.
    write_update_leftovers(folder, kept);
    // Staging is cleared at every start for a portable copy, not only after an update.
    games::clear_staging((folder / update_staging_name).string());
    if (removed > 0) {
        std::printf("kv3: launcher: update: %zu files the last update replaced, removed\n", removed);
    }
}

} // namespace

void clean_after_update()
{
    sweep_downloads();
    clear_program_copies(update_target());
    if (is_portable()) {
        const fs::path folder = launcher_folder();
        // An unknown folder skips both portable steps.
        if (!folder.empty()) {
            recover_portable_update(folder);
            clear_portable_leftovers(folder);
        }
    }
}

} // namespace sdlfe
