/*
 * Runs one need's install_hook through orvex::install_needed_files and turns the installer's
 * NeedsResult into an InstallResult. The hook is wrapped twice: its progress is rescaled onto the
 * part of the bar after base, and it is bound to the source as the NeedsFill that the installer
 * calls with the folder it claimed.
 */
#include "orvex/setup/jobs/install_one.h"

#include "orvex/originals/needs.h"

namespace orvex::sdl {

InstallResult install_one(const Need& need, bool all_users_family, const std::string& folder_key,
                          const std::string& source, const std::string& source_sha256,
                          const std::string& source_name, const ProgressCallback& progress, double base)
{
    InstallResult result;
    // This is checked before the installer is called, so a need without a hook claims no folder.
    if (!need.install_hook) {
        result.message = kCannotInstallNeed;
        return result;
    }
    // The hook's own 0 to 1 fills what is left of the job's bar.
    const ProgressCallback install_progress = [&progress, base](const Progress& news) {
        Progress mapped = news;
        // For example, with base 0.6 a hook fraction of 0.5 shows as 0.6 + 0.4 * 0.5 = 0.8; 0 maps
        // to base and 1 maps to 1.
        mapped.fraction = base + (1.0 - base) * news.fraction;
        // An empty outer callback never stops the hook, because it counts as an answer of true.
        return !progress || progress(mapped);
    };
    const orvex::NeedsFill fill = [&need, &source, &install_progress](const std::string& folder,
                                                                      std::string& message) {
        // The captures are references, so this fill is only valid during this call of install_one.
        return need.install_hook(source, folder, install_progress, &message);
    };
    const orvex::NeedsResult installed =
        orvex::install_needed_files(need.family_folder_name, need.mark_key, need.data_folder_name,
                                    all_users_family, folder_key, source_sha256, source_name, fill);
    result.ok = installed.done;
    result.stopped = installed.cancelled;
    result.folder = installed.folder;
    if (installed.done) {
        result.message = need.need_name + "'s game files are installed.";
    } else if (installed.other_setup) {
        result.message = "another setup is installing them (" + installed.message + ")";
    } else {
        result.message = installed.message;
    }
    return result;
}

} // namespace orvex::sdl
