/*
 * Turns a relative path into a plain form, or gives an empty string when it is refused. Empty
 * text, a leading separator, a colon, a control character or any ".." part is refused; empty and
 * "." parts are dropped, and the rest are joined with '/'.
 */
#include "orvex/relative_path.h"

namespace orvex {

std::string plain_relative_path(const std::string& text)
{
    if (text.empty() || text.front() == '/' || text.front() == '\\') {
        return {};
    }
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == ':' || byte < 0x20 || byte == 0x7F) {
            return {};
        }
    }

    std::string plain;
    std::string part;
    // Each part is judged when its separator (or the end) is reached.
    auto take_part = [&plain, &part]() {
        // Doubled separators and "." add nothing, so "a//./b" gives "a/b".
        if (part.empty() || part == ".") {
            part.clear();
            return true;
        }
        if (part == "..") {
            return false;
        }
        if (!plain.empty()) {
            plain += '/';
        }
        plain += part;
        part.clear();
        return true;
    };
    for (const char c : text) {
        if (c == '/' || c == '\\') {
            if (!take_part()) {
                return {};
            }
        } else {
            part += c;
        }
    }
    if (!take_part()) {
        return {};
    }
    return plain;
}

bool is_plain_relative_path(const std::string& text)
{
    // True only when the text is already in that form: "a/b" passes, while "a\\b", "a/" and "./a"
    // do not.
    return !text.empty() && plain_relative_path(text) == text;
}

}  // namespace orvex
