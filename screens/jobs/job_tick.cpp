// Once a pass: the job part feeds its meter; the launcher only says whether
// more jobs of the same run follow and presses the scripted CANCEL.
#include "screens/launcher.h"

#include <SDL3/SDL_timer.h>

namespace sdlfe {

void JobEnds::job_tick() { job_tick_at(SDL_GetTicks()); }

void JobEnds::job_tick_at(std::uint64_t ticks)
{
    // More jobs of the same run follow: the bar and its speed go on.
    const bool more_follow = !launcher.actions.kept.install_queue.empty() || launcher.view.update_all.state == 2;
    if (launcher.jobs.tick_at(ticks, more_follow)) {
        launcher.actions.activate(Launcher::id_cancel);
    }
}

} // namespace sdlfe
