// The rule for leaving a slow source, made from settings in seconds: the
// launcher and the kit read their own settings and test variables, and
// share the making.
#ifndef ORVEX_ORIGINALS_SLOW_RULE_FROM_H
#define ORVEX_ORIGINALS_SLOW_RULE_FROM_H

#include "orvex/originals/slow_watch.h"

#include <cstdint>

namespace orvex {

// The three times in milliseconds, the speed as it is. For runs against a
// local test server (`local_variable` set in the environment), the variable
// `divide_variable` divides the three times by the whole number it begins
// with; nothing, 0, a negative number or a word divides by 1, and a number
// too large for 64 bits counts as the largest.
SlowRule slow_rule_from_seconds(std::int64_t after_s, std::int64_t window_s, std::int64_t bytes_per_second,
                                std::int64_t max_s, const char* divide_variable, const char* local_variable);

} // namespace orvex

#endif
