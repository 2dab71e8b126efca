#include "orvex/update/update_line.h"

#include <cstdio>

namespace orvex {

void print_update_line(const std::string& text)
{
    std::string line = "orvex: update: " + text;
    for (char& c : line) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    line += '\n';
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace orvex
