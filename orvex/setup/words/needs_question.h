// The question of the small needs screen.
#ifndef ORVEX_SETUP_WORDS_NEEDS_QUESTION_H
#define ORVEX_SETUP_WORDS_NEEDS_QUESTION_H

#include "orvex/setup/screen/screen.h"

#include <string>

namespace orvex::sdl {

// "<short name> also needs <names> game files. Download them?", the names
// those of the needed games still missing that the catalog offers sources
// for, in row order, each followed by "'s": "A's", "A's and B's", "A's, B's
// and C's". The short name is the Game's short_name, else its name.
std::string needs_question(const Screen& screen);

} // namespace orvex::sdl

#endif
