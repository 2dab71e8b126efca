// Installing a game from a package the player downloaded: the package is
// checked against the signed SHA256SUMS beside it first, and installed at
// once only when it matches (else the player is asked, or told).
#include "screens/launcher.h"

#include "screens/jobs/job_bodies.h"

#include <memory>
#include <utility>

namespace sdlfe {

void Actions::check_picked_release(const std::string& path)
{
    // A job that runs (an update that waited for its game to close, say)
    // keeps running: replacing it would cancel it and lose its result.
    if (launcher.job_refused("CHECKING THE FILE")) {
        return;
    }
    kept.picked_file = path;
    Work& job = launcher.jobs.new_job(Launcher::job_file_check);
    launcher.jobs.set_file_check(std::make_shared<games::FileCheck>());
    job.start("CHECKING THE FILE", FileCheckJob{path, launcher.jobs.file_check()});
    launcher.view.screen = Launcher::ScreenKind::work;
    launcher.builder.build_screen();
}

void Actions::install_file_go()
{
    if (kept.picked_file.empty() || launcher.job_refused("INSTALLING FROM A FILE")) {
        return;
    }
    launcher.jobs.set_count_kind("file");
    launcher.jobs.set_count_from({});
    launcher.jobs.set_count_to({});
    launcher.view.confirm_kind = Launcher::ConfirmKind::none;
    launcher.jobs.set_job_game(-1);
    Work& job = launcher.jobs.new_job(Launcher::job_install);
    launcher.jobs.set_install_done(std::make_shared<games::Done>());
    FileInstallJob body;
    body.done = launcher.jobs.install_done();
    body.games_folder = launcher.games_folder;
    body.file = kept.picked_file;
    body.sha256 = launcher.jobs.file_check() ? launcher.jobs.file_check()->sha256 : std::string();
    body.family_folders = launcher.games.family_folders();
    job.start("INSTALLING FROM A FILE", std::move(body));
    launcher.view.screen = Launcher::ScreenKind::work;
    launcher.builder.build_screen();
}

} // namespace sdlfe
