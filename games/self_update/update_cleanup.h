#ifndef GAMES_SELF_UPDATE_UPDATE_CLEANUP_H
#define GAMES_SELF_UPDATE_UPDATE_CLEANUP_H

namespace sdlfe {

// Clears at start what earlier runs left: asks' answer files and old
// downloads in the launcher's temporary folders, the copies beside the
// AppImage that a self-update made (the old program put back when a stop
// left it the only one), and the replaced files a portable copy's update
// could not remove. Nothing here stops the start.
void clean_after_update();

} // namespace sdlfe

#endif
