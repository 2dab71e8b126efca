#ifndef SCREENS_LOG_LINE_H
#define SCREENS_LOG_LINE_H

#include <string>

namespace sdlfe {

// One line of the run log from a printf format of up to three %s words;
// flushed at once, so a test reading the output or a crash right after it
// still has the line.
void log_line(const char* format, const std::string& a, const std::string& b = {}, const std::string& c = {});

} // namespace sdlfe

#endif
