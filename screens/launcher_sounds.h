// The menu sounds of a launcher run and whether they may play.
#ifndef SCREENS_LAUNCHER_SOUNDS_H
#define SCREENS_LAUNCHER_SOUNDS_H

#include "ui/menu_sounds.h"

#include <cstdint>

namespace sdlfe {

// Opened at the first screen build while allowed, closed at the end.
struct LauncherSounds {
    MenuSounds sounds;
    bool sounds_allowed = false;
    bool sounds_opened = false;
    // The select sounds played; a run reads it in its tests and logs.
    std::uint64_t select_sounds = 0;
};

} // namespace sdlfe

#endif
