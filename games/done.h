#ifndef GAMES_DONE_H
#define GAMES_DONE_H

#include <string>
#include <vector>

#include "upgrades/standins.h"

namespace sdlfe::games {

// What the hand-over of an older copy to a newly installed one did.
struct HandOver {
    bool removed = false;      // the older copy was moved aside and removed
    std::string message;       // one sentence for the log and the job's result
    std::string install_from;  // the older path of a carried-over "install" entry
    std::string install_to;    // its new path
    std::vector<std::string> carried;  // entries copied into the new copy, in order
};

// The result of an install, an update or a fetch of a game's original files.
// A job fills it as a local value and copies it into the record it shares
// with the screens, which read it only once the job is done.
struct Done {
    bool ok = false;
    bool canceled = false;
    std::string message;   // the player's words, success or failure
    std::string program;   // the game's program after an install or update
    std::string files;     // where the original files are after a fetch
    upgrades::update::Game game = 0;
    bool from_first_home = false;  // the package came from the release's first home
    HandOver handover;
};

} // namespace sdlfe::games

#endif
