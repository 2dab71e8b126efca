// One game's release check: its release lists asked at every home and judged
// for this computer. Blocks for the asks; any thread.
#ifndef GAMES_CHECK_RELEASES_H
#define GAMES_CHECK_RELEASES_H

#include "upgrades/releases/game_verdict.h"

#include <string>

namespace sdlfe::games {

// The verdict on the game of this run's table, installed at `installed` (a
// tag, empty when not installed). The homes are those of KV3_GAMES_API when
// it is set (file:// addresses then allowed), else the catalog's; a home
// that does not answer is logged and judged as such.
upgrades::update::GameVerdict check_releases(int game, const std::string& installed);

} // namespace sdlfe::games

#endif
