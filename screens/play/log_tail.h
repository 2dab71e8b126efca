// The last lines of a game's log, for the run log after a crash.
#ifndef SCREENS_PLAY_LOG_TAIL_H
#define SCREENS_PLAY_LOG_TAIL_H

#include <string>
#include <vector>

namespace sdlfe {

// The last `count` lines with text of a log file, in file order, from at
// most its last 64 KiB; empty for a missing, unreadable or empty file.
std::vector<std::string> log_tail(const std::string& path, int count);

} // namespace sdlfe

#endif
