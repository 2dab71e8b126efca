/*
 * Gets the original game files, trying a copy already on this computer before any download.
 * start_download first calls start_shared_copy, which matches offered sources to the game's own
 * sources by sha256 and looks for shared copies of those. If that starts a copy job, nothing is
 * downloaded. Otherwise a download job fetches the offered sources into the originals work folder,
 * which is made here if the catalog ask has not already made it.
 */
#include "orvex/setup/screen/screen.h"

#include "orvex/originals/shared_original.h"
#include "orvex/setup/jobs/install.h"
#include "orvex/setup/jobs/shared_copy.h"
#include "orvex/setup/words/source_line.h"
#include "orvex/update/originals/fetch_original.h"
#include "orvex/update/originals/original_work_folder.h"
#include "orvex/update/originals/source_detail.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvex::sdl {

std::string source_line(const Screen& screen)
{
    return screen.offered.empty() ? std::string() : source_detail(screen.offered.front());
}

bool Screen::start_shared_copy()
{
    const Game& the_game = *game;
    // Tried once per Screen, so a later DOWNLOAD press after a failed or cancelled copy goes
    // straight to the download.
    if (shared_copy_tried || the_game.sources.empty()) {
        return false;
    }
    shared_copy_tried = true;
    std::vector<SourceFiles> matches;
    std::vector<std::string> wanted;
    for (const SourceFiles& source : the_game.sources) {
        for (const orvex::OriginalSource& offer : offered) {
            // Each game source is kept at most once, on its first matching offer. For example,
            // three sources of which two are offered give two matches, in the game's order.
            if (source.sha256 == offer.sha256) {
                matches.push_back(source);
                wanted.push_back(source.sha256);
                break;
            }
        }
    }
    if (matches.empty()) {
        return false;
    }
    const std::string target = detail::install_folder(install_folder, options.files_folder);
    const std::vector<std::string> copies =
        orvex::find_shared_copies(the_game.folder_key, wanted, detail::own_folders(options, target), {});
    if (copies.empty()) {
        return false;
    }
    log("original: copying from %s", copies.front());
    auto next = std::make_unique<Work>();
    next->kind = JobKind::shared_copy;
    next->title = "COPYING THE GAME FILES";
    // The subtitle names the folder that holds the copy. For example, a copy at /a/b/c gives "From
    // b".
    next->subtitle = "From " + std::filesystem::path(copies.front()).parent_path().filename().string();
    start_work(std::move(next), [the_game, matches = std::move(matches), chosen = install_folder,
                                 copy_options = options](const ProgressCallback& progress) {
        return detail::shared_copy(the_game, matches, chosen, copy_options, progress);
    });
    return true;
}

void Screen::start_download()
{
    if (start_shared_copy()) {
        return;
    }
    if (originals_folder.empty()) {
        std::string reason;
        originals_folder = original_work_folder(options.download_folder, game->key, &reason);
        if (originals_folder.empty()) {
            log("original: not downloaded: %s", reason);
            status = "The game files could not be downloaded (" + reason + ").";
            // In the small window the failure opens the full files screen; in the full window only
            // the status changes.
            if (small_window) {
                show_files(status, false);
            } else {
                status_good = false;
                lay_out();
            }
            return;
        }
    }
    // Any earlier download is removed before the new job starts.
    remove_download();
    auto next = std::make_unique<Work>();
    next->kind = JobKind::download;
    next->title = "GETTING THE ORIGINAL GAME FILES";
    next->subtitle = source_line(*this);
    start_work(std::move(next), [sources = offered, folder = originals_folder,
                                 local = allow_file](const ProgressCallback& progress) {
        return fetch_original(sources, folder, local, progress);
    });
}

} // namespace orvex::sdl
