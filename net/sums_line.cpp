/*
 * Finds the checksum that a SHA256SUMS text lists for one file name. Each line must be longer than
 * 65 characters, have a space as its 65th, and a digest orvex::read_line_digest accepts. The name
 * starts after that, minus one leading '*' or space, and the first exact match wins.
 */
#include "net/sums_line.h"

#include "orvex/checks/sums_format.h"
#include "orvex/text/text_lines.h"

#include <string_view>

namespace upgrades::update {

std::string sums_line(const std::string& text, const std::string& file_name)
{
    orvex::TextLines lines(text);
    for (std::string_view line; lines.next(&line);) {
        std::string digest;
        if (line.size() <= 65 || line[64] != ' ' || !orvex::read_line_digest(line, &digest)) {
            continue;
        }
        std::string_view name = line.substr(65);
        // Because the line is longer than 65 characters, name is never empty here, so front() is
        // safe.
        if (name.front() == '*' || name.front() == ' ') {
            name.remove_prefix(1);
        }
        if (name == file_name) {
            return digest;
        }
    }
    return {};
}

} // namespace upgrades::update
