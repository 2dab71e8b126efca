// The kit's rule for leaving a slow source of a game's original files.
#ifndef ORVEX_UPDATE_ORIGINALS_SLOW_RULE_H
#define ORVEX_UPDATE_ORIGINALS_SLOW_RULE_H

#include "orvex/originals/slow_watch.h"

namespace orvex::sdl {

// From the current kit settings: the three download_switch_* times in
// milliseconds, the speed as it is. For runs against a local test server
// (ORVEX_LOCAL_HTTP set), ORVEX_SWITCH_DIVIDE divides the three times by the
// whole number it begins with; nothing, 0, a negative number or a word
// divides by 1, and a number too large for 64 bits counts as the largest.
orvex::SlowRule slow_rule();

}  // namespace orvex::sdl

#endif
