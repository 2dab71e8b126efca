// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef UPGRADES_APPIMAGE_ENVIRONMENT_H
#define UPGRADES_APPIMAGE_ENVIRONMENT_H

#include <string>
#include <vector>

namespace sdlfe {

// A variable that start-up changed in the environment given to children,
// with the value it had when the launcher started.
struct SavedVariable {
    std::string name;
    std::string value;
};

// The variables clean_appimage_environment changed, in the order it changed
// them. Filled once before any other thread starts; read-only afterwards.
const std::vector<SavedVariable>& appimage_saved();

// When the launcher runs from an AppImage (APPDIR set and non-empty), keeps
// the AppImage's own folder out of the environment that started programs
// get: the runtime's variables (APPIMAGE, APPDIR, ARGV0, OWD) are removed
// and ":"-lists lose their entries inside the AppImage. Only SDL's process
// environment changes; getenv still sees the old values. Returns the changed
// names joined by ", ", empty when nothing changed.
std::string clean_appimage_environment();

} // namespace sdlfe

#endif
