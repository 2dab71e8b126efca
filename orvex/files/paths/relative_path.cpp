/*
 * Rebuilds a relative path part by part, refusing any ".." part and dropping empty and "." ones;
 * the tests call a text plain only when rebuilding leaves it unchanged.
 */
#include "orvex/files/paths/relative_path.h"

#include "orvex/text/control_bytes.h"

namespace orvex {

std::string plain_relative_path(const std::string& text)
{
    if (text.empty() || text.front() == '/' || text.front() == '\\' || has_control_byte(text) ||
        text.find(':') != std::string::npos) {
        return {};
    }

    std::string plain;
    std::string part;
    // Each part is judged when its separator (or the end) is reached.
    auto take_part = [&plain, &part]() {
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
    // The last part has no separator after it, so "a/.." is refused only here.
    if (!take_part()) {
        return {};
    }
    return plain;
}

bool is_plain_relative_path(const std::string& text)
{
    // An empty text rebuilds to itself, so "" would otherwise count as plain.
    return !text.empty() && plain_relative_path(text) == text;
}

bool is_plain_file_name(const std::string& text)
{
    return is_plain_relative_path(text) && text.find('/') == std::string::npos;
}

}  // namespace orvex
