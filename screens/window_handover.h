#ifndef SCREENS_WINDOW_HANDOVER_H
#define SCREENS_WINDOW_HANDOVER_H

namespace sdlfe {

class Launcher;

// Leaves the launcher's window open for the game it hands over to: the
// main game's install folder (the exit text) is stored under "install" in
// kv3.cfg, and everything of the launcher's own that draws into the window
// goes (its event watch, the UI, the renderer, pending window events). The
// window moves into the exit window, so that the end of the launcher does
// not destroy it.
void hand_window_over(Launcher& launcher);

} // namespace sdlfe

#endif
