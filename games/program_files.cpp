/*
 * Finds a game program's version stamp by streaming the file in blocks and searching each block
 * plus a short carried-over tail. It also shapes the first line of a program's output for
 * messages, and holds a platform check that does nothing.
 */
#include "games/program_files.h"

#include <cstdio>
#include <memory>
#include <string_view>

namespace sdlfe::games {

namespace {

constexpr std::size_t block_size = 1u << 20;
// The marker is 20 bytes, and a longest stamp with its NUL adds 64, for 84 in all. A marker plus
// stamp that a block boundary cuts in two therefore still lies whole inside the 256 bytes kept.
constexpr std::size_t kept_tail = 256;
constexpr std::size_t longest_stamp = 63;

bool printable(std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Space and every control byte fail, as do bytes above 0x7E. A stamp holding a space is
        // passed over.
        if (byte < 0x21 || byte > 0x7E) {
            return false;
        }
    }
    return true;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

std::string program_stamp(const std::string& file)
{
    // Spelled in two parts so that this program carries no stamp of its own.
    const std::string marker = std::string("KV3-PROGRAM") + "-VERSION:";
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
    if (!in) {
        return {};
    }
    const auto block = std::make_unique<char[]>(block_size);
    std::string window;
    for (;;) {
        const std::size_t got = std::fread(block.get(), 1, block_size, in.get());
        // End of file or a read error ends the search with no stamp. This includes a marker still
        // waiting for its NUL in the kept tail.
        if (got == 0) {
            return {};
        }
        window.append(block.get(), got);
        std::size_t at = window.find(marker);
        while (at != std::string::npos) {
            const std::size_t start = at + marker.size();
            const std::size_t end = window.find('\0', start);
            if (end == std::string::npos) {
                // The rest comes with the next block, inside the kept tail.
                break;
            }
            const std::string_view candidate(window.data() + start, end - start);
            if (!candidate.empty() && candidate.size() <= longest_stamp && printable(candidate)) {
                return std::string(candidate);
            }
            // Searching again from the next byte lets a later marker in the same window count when
            // this one held a stamp that was empty, too long or not printable.
            at = window.find(marker, at + 1);
        }
        // Trimming happens only after the search, so a marker near the end is looked at in this
        // round and again, completed, in the next one.
        if (window.size() > kept_tail) {
            window.erase(0, window.size() - kept_tail);
        }
    }
}

int platform_check() { return 0; }

std::string first_output_line(const std::string& output)
{
    constexpr std::size_t longest = 160;
    // When there is no CR or LF, find_first_of gives npos, and substr then takes the whole output.
    std::string line = output.substr(0, output.find_first_of("\r\n"));
    if (line.size() > longest) {
        line.resize(longest);
        line += "...";
    }
    return line.empty() ? "nothing printed" : line;
}

} // namespace sdlfe::games
