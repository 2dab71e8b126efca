#ifndef SCREENS_JOBS_WAITING_WORK_H
#define SCREENS_JOBS_WAITING_WORK_H

namespace sdlfe {

class Launcher;

// What waits for a pass of the window run with no job, in this order: the
// updates that waited for their game to close; an install that waited for
// the release check to judge the games it needs (main screen only); on the
// main screen, the fetch of a game's missing original files without a
// press, and the scripted UPDATE ALL hooks. Returns as soon as one of them
// started a job or left the main screen.
void start_waiting_work(Launcher& launcher);

} // namespace sdlfe

#endif
