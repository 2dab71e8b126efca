/*
 * Re-roots the values of key=value config lines through moved_path for each folder move.
 * config_text_moved builds the new text in memory, and rewrite_moved_paths writes it back only
 * when some value changed.
 */
#include "orvex/data/config_paths.h"

#include "orvex/data/data_paths.h"
#include "orvex/files/io/file_text.h"
#include "orvex/files/io/whole_file.h"

#include <string_view>

namespace orvex {

std::string config_text_moved(const std::string& text, const std::vector<FolderMove>& moves, bool& changed)
{
    changed = false;
    std::string out;
    out.reserve(text.size() + 64);
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string line(rest.substr(0, end));
        // When no LF is left, the last piece is taken and rest becomes empty, which ends the loop.
        // A text ending in LF yields no extra empty line.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) {
            std::string value = line.substr(equals + 1);
            bool line_changed = false;
            for (const FolderMove& move : moves) {
                // Moves apply in list order to the already moved value, so a later move can
                // re-root the result of an earlier one.
                std::string moved = moved_path(value, move.first, move.second);
                if (moved != value) {
                    value = std::move(moved);
                    line_changed = true;
                }
            }
            if (line_changed) {
                // Only the value is rebuilt; the key and its '=' stay byte for byte.
                line = line.substr(0, equals + 1) + value;
                changed = true;
            }
        }
        out += line;
        out += '\n';
    }
    return out;
}

void rewrite_moved_paths(const std::string& config_file, const std::vector<FolderMove>& moves)
{
    std::string text;
    if (!read_whole_file(config_file, &text)) {
        return;
    }
    bool changed = false;
    const std::string moved = config_text_moved(text, moves, changed);
    if (changed) {
        replace_file_text(config_file, moved);
    }
}

} // namespace orvex
