/*
 * Job bodies that check a picked file and that download and apply a launcher update. They run on a
 * job thread and pass progress through report. Each fills a Result and, where the caller gave a
 * pointer, one more output that the finish code reads after the job is joined: the file check,
 * whether the download came from the first home, or the restart detail.
 */
#include "screens/jobs/job_bodies.h"

#include <cstdio>

#include "games/self_update/apply_update.h"
#include "upgrades/self_update/launcher_update.h"

namespace sdlfe {

own::Result FileCheckJob::operator()(const Work::Report& report) const
{
    // Progress shows only the part after the last slash; a path without a slash is shown whole.
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    report(own::Progress{"Checking " + name, 0.5, {}});
    const games::FileCheck checked = games::check_picked_file(path);
    if (check) {
        *check = checked;
    }
    own::Result result;
    // State 2 is the only failing check. States 0 and 1 end ok, and finish_file_check then
    // installs at once or asks the player.
    result.ok = checked.state != 2;
    result.message = checked.words;
    return result;
}

own::Result LauncherUpdateJob::operator()(const Work::Report& report) const
{
    Work own_record;
    // Without a caller's record, a local one takes the download meter, so the job still runs.
    Work& fed = work != nullptr ? *work : own_record;
    // Never a fixed name in the shared temporary folder: another user could
    // have made it first, or put a link there.
    std::string why;
    const std::string folder = launcher_update_folder(&why);
    if (folder.empty() && !why.empty()) {
        std::printf("kv3: launcher: update: no private folder for the download: %s\n", why.c_str());
    }
    const UpdateDownload download = download_launcher_update(release, folder, launcher_download(report, fed, release.tag));
    fed.meter_mode.exchange(2);
    own::Result result;
    result.ok = download.ok;
    result.canceled = download.canceled;
    result.message = download.message;
    // When no private folder could be made, the reason replaces the download's own message.
    if (folder.empty() && !why.empty()) {
        result.message = "The update could not be downloaded: " + why + ".";
    }
    // A failed or canceled download returns before anything is applied, so first_home and restart
    // are left untouched.
    if (!download.ok) {
        return result;
    }
    if (first_home) {
        *first_home = download.first_home;
    }
    std::printf("kv3: launcher: update: %s\n", download.message.c_str());
    report(own::Progress{"Installing", 0.95, {}});
    const UpdateApplied applied = apply_update(download.file, download.sha256);
    result.ok = applied.ok;
    result.message = applied.message;
    if (restart) {
        *restart = applied.detail;
    }
    return result;
}

} // namespace sdlfe
