/*
 * Reads the number parts of versions and tags and compares them, counting missing parts as zero.
 * compare_tags and is_newer_tag first cut each tag to its version part. size_text rounds a byte
 * count to whole megabytes.
 */
#include "upgrades/versions.h"

#include "orvex/text/ascii_digit.h"

#include <algorithm>
#include <limits>

namespace upgrades::update {

std::vector<std::int64_t> version_numbers(const std::string& text)
{
    std::vector<std::int64_t> numbers;
    std::size_t start = 0;
    // Any prefix before the first digit is skipped, so "release 2.0" is read from "2".
    while (start < text.size() && !orvex::is_ascii_digit(text[start])) {
        ++start;
    }
    if (start == text.size()) {
        return numbers;
    }
    std::size_t end = text.find('-', start);
    std::string taken = text.substr(start, end == std::string::npos ? std::string::npos : end - start);

    std::size_t at = 0;
    while (at < taken.size()) {
        std::size_t dot = taken.find('.', at);
        std::string piece = taken.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
        // A piece that is not all digits ends the list but keeps the numbers before it: "2.4.1+7"
        // splits into "2", "4", "1+7".
        if (piece.empty() || !std::all_of(piece.begin(), piece.end(), orvex::is_ascii_digit)) {
            break;
        }
        constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
        std::int64_t value = 0;
        for (char c : piece) {
            int digit = c - '0';
            // Tests before multiplying so the value cannot overflow; once clamped, it stays at the
            // maximum because later digits keep the test true.
            value = value > (most - digit) / 10 ? most : value * 10 + digit;
        }
        numbers.push_back(value);
        if (dot == std::string::npos) {
            break;
        }
        at = dot + 1;
    }
    return numbers;
}

int compare_versions(const std::string& a, const std::string& b)
{
    std::vector<std::int64_t> left = version_numbers(a);
    std::vector<std::int64_t> right = version_numbers(b);
    // Exactly one side without numbers loses; two sides without numbers compare equal.
    if (left.empty() != right.empty()) {
        return left.empty() ? -1 : 1;
    }
    std::size_t count = std::max(left.size(), right.size());
    for (std::size_t i = 0; i < count; ++i) {
        std::int64_t x = i < left.size() ? left[i] : 0;
        std::int64_t y = i < right.size() ? right[i] : 0;
        if (x != y) {
            return x > y ? 1 : -1;
        }
    }
    return 0;
}

bool is_launcher_tag(const std::string& tag)
{
    if (tag.size() <= 5 || tag[0] != 'v') {
        return false;
    }
    std::string rest = tag.substr(1);
    for (char c : rest) {
        if (!orvex::is_ascii_digit(c) && c != '.') {
            return false;
        }
    }
    if (version_numbers(tag).size() != 3) {
        return false;
    }
    // Reading starts at the first digit and stops at an empty piece, so "v.1.2.3" and "v1.2.3."
    // pass the count and are turned away here.
    return rest.front() != '.' && rest.back() != '.' && rest.find("..") == std::string::npos;
}

std::string version_of_tag(const std::string& tag)
{
    if (tag.size() < 2) {
        return tag;
    }
    for (std::size_t i = 0; i + 1 < tag.size(); ++i) {
        // The "v" in "av1" is passed over because a letter comes before it.
        if (tag[i] == 'v' && orvex::is_ascii_digit(tag[i + 1]) && (i == 0 || tag[i - 1] == '-')) {
            return tag.substr(i + 1);
        }
    }
    return tag;
}

int compare_tags(const std::string& a, const std::string& b)
{
    return compare_versions(version_of_tag(a), version_of_tag(b));
}

bool is_newer_tag(const std::string& current, const std::string& candidate)
{
    // An empty text on either side never counts as newer.
    return !current.empty() && !candidate.empty() && compare_tags(candidate, current) > 0;
}

std::string size_text(std::uint64_t bytes)
{
    // Rounded to the nearest without adding first, which would wrap at the top.
    const std::uint64_t megabytes = bytes / 1048576 + (bytes % 1048576 >= 524288 ? 1 : 0);
    // 524287 bytes rounds down to "under 1 MB"; 524288 rounds up to "1 MB".
    if (megabytes == 0) {
        return "under 1 MB";
    }
    return std::to_string(megabytes) + " MB";
}

} // namespace upgrades::update
