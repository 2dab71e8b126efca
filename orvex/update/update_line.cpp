/*
 * Both printers share one helper that joins prefix and text, blanks each CR and LF, adds a single
 * newline, then writes and flushes the line with one fputs.
 */
#include "orvex/update/update_line.h"

#include <cstdio>

namespace orvex {

namespace {

void print_kit_line(const char* prefix, const std::string& text)
{
    std::string line = prefix + text;
    for (char& c : line) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    line += '\n';
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

void print_update_line(const std::string& text)
{
    print_kit_line("orvex: update: ", text);
}

void print_count_line(const std::string& text)
{
    print_kit_line("orvex: count: ", text);
}

}  // namespace orvex
