#ifndef UPGRADES_SELF_UPDATE_APPIMAGE_ENVIRONMENT_H
#define UPGRADES_SELF_UPDATE_APPIMAGE_ENVIRONMENT_H

#include "net/process/appimage_saved.h"

#include <string>

namespace sdlfe {

// When the launcher runs from an AppImage (APPDIR set and non-empty), keeps
// the AppImage's own folder out of the environment that started programs
// get: the runtime's variables (APPIMAGE, APPDIR, ARGV0, OWD) are removed
// and ":"-lists lose their entries inside the AppImage. Only SDL's process
// environment changes; getenv still sees the old values. Returns the changed
// names joined by ", ", empty when nothing changed.
std::string clean_appimage_environment();

} // namespace sdlfe

#endif
