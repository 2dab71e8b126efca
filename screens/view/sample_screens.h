#ifndef SCREENS_VIEW_SAMPLE_SCREENS_H
#define SCREENS_VIEW_SAMPLE_SCREENS_H

#include <string>

namespace sdlfe {

class Launcher;

// Puts the launcher into the state of the named sample screen, with its
// fixed texts, so that every kind of screen can be pictured; then the
// scripted run's status and words overrides (KV3_LAUNCHER_SHOT_STATUS and
// KV3_LAUNCHER_SHOT_WORDS), and the screen is built with its first button
// drawn hovered. A name that matches nothing leaves the main screen.
void set_up_sample_screen(Launcher& launcher, const std::string& name);

} // namespace sdlfe

#endif
