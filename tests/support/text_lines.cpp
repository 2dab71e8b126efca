/*
 * Filters a text down to the lines with a given prefix.
 */
#include "tests/support/text_lines.h"

#include <sstream>

namespace kv3test {

std::string lines_starting(const std::string& text, const std::string& prefix)
{
    std::string lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // rfind from position 0 tests only the start, so an empty prefix keeps every line.
        if (line.rfind(prefix, 0) == 0) {
            lines += line + "\n";
        }
    }
    return lines;
}

} // namespace kv3test
