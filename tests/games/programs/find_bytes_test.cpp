#include "games/programs/find_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using Finder = std::size_t (*)(std::string_view, std::string_view);

// Both loops against the standard search: texts of few letters, so that
// first and last bytes often match without the needle, with needles of
// every length up to more than a vector, ending near every vector edge.
TEST(FindBytes, AgreesWithTheStandardSearch)
{
    std::uint64_t seed = 0x9e3779b97f4a7c15ull;
    const auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (const Finder find : {&sdlfe::games::find_bytes, &sdlfe::games::find_bytes_16}) {
        for (int round = 0; round < 4000; ++round) {
            std::string text(next() % 160, '\0');
            const char letters = static_cast<char>(2 + next() % 3);
            for (char& c : text) {
                c = static_cast<char>('a' + next() % static_cast<std::uint64_t>(letters));
            }
            std::string needle(next() % 40, '\0');
            for (char& c : needle) {
                c = static_cast<char>('a' + next() % static_cast<std::uint64_t>(letters));
            }
            if (!needle.empty() && next() % 2 == 0 && needle.size() <= text.size()) {
                // Often a real match, anywhere, the end included.
                text.replace(next() % (text.size() - needle.size() + 1), needle.size(), needle);
            }
            ASSERT_EQ(find(text, needle), std::string_view(text).find(needle)) << text << " / " << needle;
        }
    }
}

TEST(FindBytes, BytesAboveSevenBitsAndNul)
{
    const std::string needle = std::string("\xff\0x", 3) + "\x80";
    for (const Finder find : {&sdlfe::games::find_bytes, &sdlfe::games::find_bytes_16}) {
        for (std::size_t at = 0; at < 80; ++at) {
            std::string text(at, '\xff');
            text += needle;
            text += std::string(at % 37, '\x80');
            EXPECT_EQ(find(text, needle), at) << at;
            EXPECT_EQ(find(text, std::string("\xff\0y\x80", 4)), std::string_view::npos) << at;
        }
    }
}

} // namespace
