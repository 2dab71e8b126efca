#ifndef ORVEX_TEXT_JOIN_TEXTS_H
#define ORVEX_TEXT_JOIN_TEXTS_H

#include <string>
#include <vector>

namespace orvex {

// The texts with `between` between each two: {"a", "b"} and ", " give "a, b".
inline std::string join_texts(const std::vector<std::string>& texts, const std::string& between)
{
    std::string joined;
    for (const std::string& text : texts) {
        if (!joined.empty()) {
            joined += between;
        }
        joined += text;
    }
    return joined;
}

} // namespace orvex

#endif
