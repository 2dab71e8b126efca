/*
 * Fills a game's install folder from another family game's copy of its original sources.
 * shared_copy claims the chosen folder, works out the target, and calls shared_copy_files. It
 * passes the setup's own folders to exclude, a whole-copy check that rescans the result with the
 * game's probes, and a progress adapter. The SharedCopyResult is then mapped onto an
 * InstallResult.
 */
#include "orvex/setup/jobs/shared_copy.h"

#include "orvex/finder/scan_source.h"
#include "orvex/originals/game_folder_mark.h"
#include "orvex/setup/jobs/install.h"

#include <filesystem>

namespace orvex::sdl::detail {

std::vector<std::string> own_folders(const SetupOptions& options, const std::string& target)
{
    std::vector<std::string> folders{options.in_use, target};
    if (!options.user_folder.empty()) {
        // For example, a user_folder of "/u" adds "/u/install".
        folders.push_back((std::filesystem::path(options.user_folder) / "install").string());
    }
    return folders;
}

bool check_copied(const FileProbes& probes, const std::string& folder, std::string& message)
{
    // A kind of 0 means the scan recognised nothing; the empty callback lets the scan run without
    // progress or any way to stop it.
    if (scan_source(folder, probes, {}).kind != 0) {
        return true;
    }
    message = "the copied files are not a copy the game reads";
    return false;
}

InstallResult shared_copy(const Game& game, const std::vector<SourceFiles>& sources, const std::string& chosen,
                          const SetupOptions& options, const ProgressCallback& progress)
{
    InstallResult result;
    // An empty chosen skips the claim; a refused claim returns with only the claim's message set.
    if (!chosen.empty() && !claim_game_folder(chosen, game.folder_key, result.message)) {
        return result;
    }
    const std::string target = install_folder(chosen, options.files_folder);
    const FileProbes probes = game.probes;
    const StageCheck whole_copy = [&probes](const std::string& folder, std::string& message) {
        return check_copied(probes, folder, message);
    };
    SharedCopyProgress copying;
    // Without a progress callback, copying stays empty, so no adapter that would call an empty
    // function is passed.
    if (progress) {
        copying = [&progress](double fraction, const std::string& file) {
            return progress(Progress{"Copying the game files", fraction, file, {}});
        };
    }
    const SharedCopyResult copied =
        shared_copy_files(sources, game.folder_key, target, own_folders(options, target), whole_copy, copying, {});
    result.ok = copied.done;
    result.stopped = copied.cancelled;
    if (copied.done) {
        result.message = "copied from " + copied.copied_from;
        // The folder is set only on success, so a failed or stopped copy names no place.
        result.folder = target;
    } else if (copied.cancelled) {
        result.message = kStoppedMessage;
    } else {
        result.message = copied.message;
    }
    return result;
}

} // namespace orvex::sdl::detail
