// The lines of a small text record or list, as the launcher's files are
// split everywhere: at line feeds, one carriage return cut from each line's
// end, so that a file written with CR LF reads like one written with LF.
#ifndef ORVEX_TEXT_TEXT_LINES_H
#define ORVEX_TEXT_TEXT_LINES_H

#include <cstddef>
#include <string_view>

namespace orvex {

// Walks the lines of a text it does not own:
//   TextLines lines(text);
//   for (std::string_view line; lines.next(&line);) { ... }
// "a\r\nb" gives "a", "b"; "a\n" gives "a", "" (the part after the last
// line feed is a line too); "" gives one empty line.
class TextLines {
public:
    explicit TextLines(std::string_view text) : rest_(text) {}

    bool next(std::string_view* line)
    {
        if (done_) {
            return false;
        }
        const std::size_t end = rest_.find('\n');
        *line = rest_.substr(0, end);
        if (end == std::string_view::npos) {
            done_ = true;
        } else {
            rest_.remove_prefix(end + 1);
        }
        if (!line->empty() && line->back() == '\r') {
            line->remove_suffix(1);
        }
        return true;
    }

private:
    std::string_view rest_ = {};
    bool done_ = false;
};

} // namespace orvex

#endif
