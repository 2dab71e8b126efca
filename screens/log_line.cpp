/*
 * Writes one printf-formatted log line from up to three strings and flushes stdout.
 */
#include "screens/log_line.h"

#include <cstdio>

namespace sdlfe {

void log_line(const char* format, const std::string& a, const std::string& b, const std::string& c)
{
    std::printf(format, a.c_str(), b.c_str(), c.c_str());
    std::fflush(stdout);
}

} // namespace sdlfe
