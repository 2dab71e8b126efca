// What the actions share with the jobs: the status line's notice or
// problem, the refusal of a second job, and the data
// folder of the selected game.
#include "screens/launcher.h"
#include "games/write_folders.h"
#include "screens/log_line.h"
#include "startup/write_folder.h"

namespace sdlfe {

void Launcher::notice(const std::string& text)
{
    view.status = text;
    view.status_good = true;
}

void Launcher::problem(const std::string& text)
{
    view.status = text;
    view.status_good = false;
}

bool Launcher::job_refused(const char* what) const
{
    if (jobs.work() == nullptr) {
        return false;
    }
    // Replacing the running job would cancel it and lose its result, with
    // whatever it was to start next.
    log_line("kv3: launcher: job: %s not started: a job runs\n", what);
    return true;
}

std::string Launcher::selected_usual_folder() const
{
    return selected_game == 1 ? expansion_usual_folder() : own::usual_folder("Korvath 3").string();
}

} // namespace sdlfe
