/*
 * Parses GNU sha256sum text in two ways. read_sums checks every non-blank line through read_line
 * and refuses the whole text on one bad line, while sha256_in_sums scans leniently for a single
 * name. Both use read_line_digest to check the leading 64 digits and lower-case them, and both
 * split lines with TextLines. base_name is a separate helper that returns the last part of a path.
 */
#include "orvex/checks/sums_format.h"

#include "orvex/checks/hex.h"
#include "orvex/files/paths/relative_path.h"
#include "orvex/text/text_lines.h"

#include <cstddef>
#include <string_view>
#include <utility>

namespace orvex {

namespace {

constexpr std::size_t kDigestLength = 64;

bool read_line(std::string_view line, SumsEntry* entry)
{
    // Sixty-four digits, the two separator bytes and at least one name byte make 67 bytes. A
    // 66-byte line has an empty name and is refused here.
    if (line.size() < kDigestLength + 3) {
        return false;
    }
    if (line[kDigestLength] != ' ' || (line[kDigestLength + 1] != ' ' && line[kDigestLength + 1] != '*')) {
        return false;
    }
    std::string digest;
    if (!read_line_digest(line, &digest)) {
        return false;
    }
    // The name starts after the two separator bytes, at offset 66, and is kept exactly as written.
    std::string name(line.substr(kDigestLength + 2));
    if (!is_plain_relative_path(name)) {
        return false;
    }
    entry->sha256 = std::move(digest);
    entry->name = std::move(name);
    return true;
}

}  // namespace

bool read_line_digest(std::string_view line, std::string* digest)
{
    if (line.size() < kDigestLength) {
        return false;
    }
    // The digits are built in a local string, so `digest` stays unchanged when a later character
    // is not a digit (negative hex_value).
    std::string digits(kDigestLength, '0');
    for (std::size_t i = 0; i < kDigestLength; ++i) {
        const int value = hex_value(line[i]);
        if (value < 0) {
            return false;
        }
        digits[i] = lower_hex_digit(value);
    }
    *digest = std::move(digits);
    return true;
}

bool read_sums(const std::string& text, std::vector<SumsEntry>* entries)
{
    entries->clear();
    TextLines lines(text);
    for (std::string_view line; lines.next(&line);) {
        if (line.empty()) {
            continue;
        }
        SumsEntry entry;
        if (!read_line(line, &entry)) {
            entries->clear();
            return false;
        }
        entries->push_back(std::move(entry));
    }
    return true;
}

std::string sha256_in_sums(std::string_view text, std::string_view file_name)
{
    TextLines lines(text);
    for (std::string_view line; lines.next(&line);) {
        std::string digest;
        // A length of at least 66 leaves at least one byte after the space at offset 64, so
        // name.front() below never reads an empty view.
        if (line.size() < kDigestLength + 2 || line[kDigestLength] != ' ' || !read_line_digest(line, &digest)) {
            continue;
        }
        std::string_view name = line.substr(kDigestLength + 1);
        // "<hash>  a.zip" gives " a.zip" here, and one cut yields "a.zip". Only one mark is
        // removed, so three spaces leave " a.zip", which does not match.
        if (name.front() == ' ' || name.front() == '*') {
            name.remove_prefix(1);
        }
        if (name == file_name) {
            return digest;
        }
    }
    return {};
}

std::string base_name(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // A trailing slash gives an empty result: "a/b/" -> "".
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace orvex
