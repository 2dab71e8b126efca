// Stand-in for the release records of the release-list reader, under the
// names they will have: the least the checked download reads of a release.
// Replace it with the reader's own header when that lands.
#ifndef NET_RELEASE_STANDIN_H
#define NET_RELEASE_STANDIN_H

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace upgrades::update {

// One downloadable file of a release; an empty `url` is never chosen.
struct Asset {
    std::string name;
    std::string url;
    std::uint64_t size = 0;  // 0 when unknown
};

// One copy of a release, with the same release's asset lists at the other
// homes that offer it, in the order the download tries them.
struct Release {
    std::string tag;
    std::string body;
    unsigned char draft = 0;
    unsigned char prerelease = 0;
    std::vector<Asset> assets;
    std::vector<std::vector<Asset>> other_assets;
    unsigned char unsigned_sums_allowed = 0;
    std::vector<bool> other_unsigned_sums_allowed;  // one per other_assets entry; missing counts as false
    unsigned char from_first_home = 0;
};

// The SHA-256 that a SHA256SUMS text gives for `file_name`, lower-cased, or
// "" when no line names it. A line counts when it is longer than 65
// characters, starts with 64 hexadecimal digits (either case) and a space;
// its name starts at the 66th character after one '*' or space; the first
// line whose name equals `file_name` exactly wins.
inline std::string sums_line(const std::string& text, const std::string& file_name)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.size() <= 65 || line[64] != ' ') {
            continue;
        }
        std::string digest = line.substr(0, 64);
        bool hex = true;
        for (char& c : digest) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
        }
        if (!hex) {
            continue;
        }
        std::string name = line.substr(65);
        if (!name.empty() && (name.front() == '*' || name.front() == ' ')) {
            name.erase(0, 1);
        }
        if (name == file_name) {
            return digest;
        }
    }
    return {};
}

}  // namespace upgrades::update

#endif  // NET_RELEASE_STANDIN_H
