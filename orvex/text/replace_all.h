#ifndef ORVEX_TEXT_REPLACE_ALL_H
#define ORVEX_TEXT_REPLACE_ALL_H

#include <cstddef>
#include <string>
#include <string_view>

namespace orvex {

// Replaces every `mark` in `text` by `value`, left to right; a value that
// holds the mark is not filled again. An empty mark changes nothing.
// replace_all("a-{x}-{x}", "{x}", "1") gives "a-1-1".
inline void replace_all(std::string& text, std::string_view mark, std::string_view value)
{
    if (mark.empty()) {
        return;
    }
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
        text.replace(at, mark.size(), value);
    }
}

} // namespace orvex

#endif
