/*
 * Reads and writes the tab-separated seen.txt text that maps each game key to a version; seen_text
 * drops any entry it cannot write as one line of two fields.
 */
#include "upgrades/notes/seen_file.h"

#include "orvex/text/control_bytes.h"

namespace upgrades::update {

std::map<std::string, std::string> read_seen_text(const std::string& text)
{
    std::map<std::string, std::string> seen;
    std::size_t start = 0;
    // A text ending in a line feed yields no extra empty line, since `start` then equals the size.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos) {
            seen[line.substr(0, tab)] = line.substr(tab + 1);
        }
        start = end + 1;
    }
    return seen;
}

std::string seen_text(const std::map<std::string, std::string>& seen)
{
    std::string text;
    for (const auto& [key, version] : seen) {
        // An empty version is left out, so an entry set to empty disappears from the written text.
        if (version.empty() || orvex::has_control_byte(key) || version.find('\n') != std::string::npos) {
            continue;
        }
        text += key + "\t" + version + "\n";
    }
    return text;
}

} // namespace upgrades::update
