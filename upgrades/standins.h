// Stand-in, under the name it will have, for putting a downloaded launcher
// update in place, which is not built yet: it refuses and changes nothing.
#ifndef UPGRADES_STANDINS_H
#define UPGRADES_STANDINS_H

#include <string>

namespace sdlfe {

struct UpdateApplied {
    bool ok = false;
    std::string message;  // one sentence for the player
    std::string detail;   // when ok: the program to start again
};

// `sha256` is the checked download's, so that the file can be checked
// again right before it is put in place.
UpdateApplied apply_update(const std::string& file, const std::string& sha256);

} // namespace sdlfe

#endif
