/*
 * Checks sdlfe::log_tail, which gives at most count lines from a file's end. numbered() writes
 * fixed-width numbered lines, and numbered_lines() builds what log_tail should give back for them,
 * so each case pairs a file's text with its expected tail. The cases pin the 65,536-byte read
 * window and the dropped partial first line. They also cover trailing blanks and CR being cut,
 * blank lines skipped and left out of the count, and missing, folder or empty paths giving
 * nothing.
 */
#include "screens/launcher.h"
#include "screens/play/log_tail.h"

#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// "line 00000" and on, each padded with `pad` to `width` bytes with its line
// feed, from `first` to `last` (inclusive).
std::string numbered(int first, int last, std::size_t width, char pad)
{
    std::string text;
    for (int i = first; i <= last; ++i) {
        // Sixteen bytes hold "line ", five digits and the terminating NUL with room to spare.
        char head[16];
        std::snprintf(head, sizeof head, "line %05d", i);
        std::string line = head;
        // width counts the line feed: with width 100, the 10-byte head gets 89 pad bytes, then
        // "\n" makes 100.
        line.resize(width - 1, pad);
        text += line + "\n";
    }
    return text;
}

// The lines numbered() makes, as log_tail gives them back (blanks cut).
Lines numbered_lines(int first, int last, std::size_t width, char pad)
{
    Lines lines;
    for (int i = first; i <= last; ++i) {
        char head[16];
        std::snprintf(head, sizeof head, "line %05d", i);
        std::string line = head;
        // Space padding is a trailing blank, which log_tail cuts, so only the head is expected.
        if (pad != ' ') {
            line.resize(width - 1, pad);
        }
        lines.push_back(line);
    }
    return lines;
}

// For the case whose text ends with a last line "end".
Lines with_end(Lines lines)
{
    lines.push_back("end");
    return lines;
}

TEST(LogTail, LastLinesWithTextFromTheFilesEnd)
{
    struct Case {
        const char* name;
        std::string text;
        int count;
        Lines tail;
    };
    const Case cases[] = {
        // 1000 lines of 100 bytes: the last 64 KiB begin 64 bytes into line 344.
        {"100,000 bytes, the last 40", numbered(0, 999, 100, 'x'), 40, numbered_lines(960, 999, 100, 'x')},
        {"100,000 bytes, all it reads: the cut line goes", numbered(0, 999, 100, 'x'), 5000,
         numbered_lines(345, 999, 100, 'x')},
        // The window begins in the blanks that end line 344: only that piece goes.
        {"the cut piece is blanks", numbered(0, 999, 100, ' '), 5000, numbered_lines(345, 999, 100, ' ')},
        // 1030 lines of 64 bytes: the last 64 KiB begin right at line 6.
        {"a window that begins on a whole line keeps it", numbered(0, 1029, 64, 'y'), 5000,
         numbered_lines(6, 1029, 64, 'y')},
        {"exactly 65,536 bytes keep every line", numbered(0, 1023, 64, 'z'), 5000, numbered_lines(0, 1023, 64, 'z')},
        {"exactly 65,536 bytes, the last 40", numbered(0, 1023, 64, 'z'), 40, numbered_lines(984, 1023, 64, 'z')},
        {"100 bytes keep every line", numbered(0, 7, 12, '.') + "end\n", 40, with_end(numbered_lines(0, 7, 12, '.'))},
        {"one line without a line feed", "only line", 40, {"only line"}},
        {"trailing blank lines and CRLF", "first\r\nsecond \t\r\n\r\n  \n\t\n\n", 40, {"first", "second"}},
        {"blank lines between count for nothing", "a\n\n \nb\n\r\nc\n", 2, {"b", "c"}},
        {"blanks at a line's start stay", "  indented\n", 40, {"  indented"}},
        {"a count of one", "a\nb\nc\n", 1, {"c"}},
        {"a count of none", "a\nb\nc\n", 0, {}},
        {"only blank lines", "\n \r\n\t\n", 40, {}},
        {"an empty file", "", 40, {}},
    };
    // The window arithmetic in the case comments rests on these sizes; case 6 is 8 lines of 12
    // bytes plus "end\n", making 100.
    ASSERT_EQ(cases[0].text.size(), 100000u);
    ASSERT_EQ(cases[3].text.size(), 65536u + 384u);
    ASSERT_EQ(cases[4].text.size(), 65536u);
    ASSERT_EQ(cases[6].text.size(), 100u);
    kv3test::TempFolder temp;
    // Every case writes over the same file name in one folder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path log = temp.path() / "kv3.log";
        kv3test::write_file(log, c.text);
        EXPECT_EQ(sdlfe::log_tail(log.string(), c.count), c.tail);
    }
}

TEST(LogTail, NothingToReadGivesNothing)
{
    kv3test::TempFolder temp;
    fs::create_directories(temp.path() / "folder");
    // A missing file, a folder and an empty path each give an empty list.
    EXPECT_EQ(sdlfe::log_tail((temp.path() / "missing.log").string(), 40), Lines{});
    EXPECT_EQ(sdlfe::log_tail((temp.path() / "folder").string(), 40), Lines{});
    EXPECT_EQ(sdlfe::log_tail("", 40), Lines{});
}

} // namespace
