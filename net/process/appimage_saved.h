#ifndef NET_PROCESS_APPIMAGE_SAVED_H
#define NET_PROCESS_APPIMAGE_SAVED_H

#include <string>
#include <vector>

namespace sdlfe {

// A variable that start-up cleaned out of the launcher's own environment
// because it pointed into the running AppImage, with the value it had then.
struct SavedVariable {
    std::string name;
    std::string value;
};

// Filled once at start-up, before any other thread exists, in the order the
// variables were changed; only read afterwards (by program_environment, to
// give programs inside the AppImage their variables back).
extern std::vector<SavedVariable> appimage_saved;

} // namespace sdlfe

#endif
