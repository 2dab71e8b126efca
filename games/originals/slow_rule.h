#ifndef GAMES_ORIGINALS_SLOW_RULE_H
#define GAMES_ORIGINALS_SLOW_RULE_H

#include "orvex/originals/slow_watch.h"

namespace sdlfe::games {

// The launcher's rule for leaving a slow source of original files, from its
// settings: the three times in milliseconds, the speed as it is. For tests
// against the local server (KV3_DOWNLOAD_LOCAL_HTTP set), KV3_SWITCH_DIVIDE
// divides the times by the number it starts with.
orvex::SlowRule slow_rule();

} // namespace sdlfe::games

#endif
