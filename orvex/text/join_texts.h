#ifndef ORVEX_TEXT_JOIN_TEXTS_H
#define ORVEX_TEXT_JOIN_TEXTS_H

#include <cstddef>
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

// The texts as a sentence lists them: "a", "a and b", "a, b and c".
inline std::string join_spoken(const std::vector<std::string>& texts)
{
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            joined += i + 1 == texts.size() ? " and " : ", ";
        }
        joined += texts[i];
    }
    return joined;
}

} // namespace orvex

#endif
