/*
 * Pulls a version text out of a release tag and compares dotted versions. version_parts splits a
 * text into numeric parts or refuses it, and compare_version_texts lines up two such lists,
 * padding the shorter with zeros. strip_v and version_in_tag only cut text and never check it, so
 * a bad result is caught at comparison as -2.
 */
#include "orvex/text/version_text.h"

#include <cstdint>
#include <vector>

namespace orvex {

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The parts' values, or false when the text is not a version text.
bool version_parts(const std::string& text, std::vector<std::uint32_t>* parts)
{
    if (text.empty()) {
        return false;
    }
    std::size_t start = 0;
    while (true) {
        std::size_t end = start;
        std::uint32_t value = 0;
        while (end < text.size() && text[end] != '.') {
            // A tenth digit in one part is refused, so each part stays at most 999999999 and the
            // 32-bit value cannot overflow.
            if (!is_digit(text[end]) || end - start == 9) {
                return false;
            }
            value = value * 10 + static_cast<std::uint32_t>(text[end] - '0');
            ++end;
        }
        // An empty part from a leading, trailing or doubled dot ("1.", ".1", "1..2") refuses the
        // whole text.
        if (end == start) {
            return false;
        }
        parts->push_back(value);
        if (end == text.size()) {
            return true;
        }
        start = end + 1;
    }
}

}  // namespace

std::string strip_v(const std::string& text)
{
    if (text.size() >= 2 && text[0] == 'v' && is_digit(text[1])) {
        return text.substr(1);
    }
    return text;
}

std::string version_in_tag(const std::string& tag)
{
    // The last 'v' or 'V' is taken, so "kv3-v1.2.3-beta" is read from just after the second 'v';
    // with neither, reading starts at 0.
    const std::size_t v = tag.find_last_of("vV");
    const std::size_t start = v == std::string::npos ? 0 : v + 1;
    std::size_t end = start;
    while (end < tag.size() && (is_digit(tag[end]) || tag[end] == '.')) {
        ++end;
    }
    while (end > start && tag[end - 1] == '.') {
        --end;
    }
    return tag.substr(start, end - start);
}

int compare_version_texts(const std::string& a, const std::string& b)
{
    std::vector<std::uint32_t> left;
    std::vector<std::uint32_t> right;
    if (!version_parts(a, &left) || !version_parts(b, &right)) {
        return -2;
    }
    // "1.2" against "1.2.0" gives 0, because the missing third part reads as 0.
    const std::size_t count = left.size() > right.size() ? left.size() : right.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t x = i < left.size() ? left[i] : 0;
        const std::uint32_t y = i < right.size() ? right[i] : 0;
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

}  // namespace orvex
