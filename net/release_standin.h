// Stand-in for the SHA256SUMS line lookup of the release judging, under the
// name it will have. Replace it with the judging's own one when that lands.
#ifndef NET_RELEASE_STANDIN_H
#define NET_RELEASE_STANDIN_H

#include <cctype>
#include <string>

namespace upgrades::update {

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
