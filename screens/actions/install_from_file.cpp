// Installing a game from a package the player downloaded: the package is
// checked against the signed SHA256SUMS beside it first, and installed at
// once only when it matches (else the player is asked, or told).
#include "screens/launcher.h"

#include "screens/jobs/job_bodies.h"

#include <memory>
#include <utility>

namespace sdlfe {

void Launcher::check_picked_release(const std::string& path)
{
    // A job that runs (an update that waited for its game to close, say)
    // keeps running: replacing it would cancel it and lose its result.
    if (job_refused("CHECKING THE FILE")) {
        return;
    }
    picked_file = path;
    Work& job = jobs.new_job(job_file_check);
    jobs.set_file_check(std::make_shared<games::FileCheck>());
    job.start("CHECKING THE FILE", FileCheckJob{path, jobs.file_check()});
    screen = ScreenKind::work;
    build_screen();
}

void Launcher::install_file_go()
{
    if (picked_file.empty() || job_refused("INSTALLING FROM A FILE")) {
        return;
    }
    jobs.set_count_kind("file");
    jobs.set_count_from({});
    jobs.set_count_to({});
    confirm_kind = ConfirmKind::none;
    jobs.set_job_game(-1);
    Work& job = jobs.new_job(job_install);
    jobs.set_install_done(std::make_shared<games::Done>());
    FileInstallJob body;
    body.done = jobs.install_done();
    body.games_folder = games_folder;
    body.file = picked_file;
    body.sha256 = jobs.file_check() ? jobs.file_check()->sha256 : std::string();
    body.family_folders = games.family_folders();
    job.start("INSTALLING FROM A FILE", std::move(body));
    screen = ScreenKind::work;
    build_screen();
}

} // namespace sdlfe
