// Stand-in for the judgement of one game's releases, under the name it will
// have: the fields the background checks keep per game. Replace it with the
// release judging's own header when that lands.
#ifndef UPGRADES_GAME_VERDICT_H
#define UPGRADES_GAME_VERDICT_H

#include "net/release_records.h"
#include "upgrades/platform.h"

#include <string>

namespace upgrades::update {

struct GameVerdict {
    // 0 a fresh record, 1 could not check, 2 no release for this computer,
    // 3 installable or a newer release is out, 4 the newest is installed.
    int state = 0;
    Release release;  // the chosen release; empty in states 1 and 2
    Platform platform = this_platform();
    std::string message;
};

} // namespace upgrades::update

#endif
