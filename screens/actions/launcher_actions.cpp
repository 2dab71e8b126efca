// The launcher's door to its actions, and what the actions share with the
// jobs: the status line's notice or problem, the refusal of a second job,
// and the launcher update screen.
#include "screens/actions/actions.h"

#include "screens/launcher.h"
#include "screens/log_line.h"

namespace sdlfe {

void Launcher::activate(int id)
{
    actions.activate(id);
}

void Launcher::notice(const std::string& text)
{
    status = text;
    status_good = true;
}

void Launcher::problem(const std::string& text)
{
    status = text;
    status_good = false;
}

bool Launcher::job_refused(const char* what) const
{
    if (work == nullptr) {
        return false;
    }
    // Replacing the running job would cancel it and lose its result, with
    // whatever it was to start next.
    log_line("kv3: launcher: job: %s not started: a job runs\n", what);
    return true;
}

void Launcher::open_launcher_update()
{
    update_notes();
    status.clear();
    screen = ScreenKind::update;
    build_screen();
    if (options.script.update_go) {
        activate(id_update_go);
    }
}

} // namespace sdlfe
