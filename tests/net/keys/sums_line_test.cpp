/*
 * Tests sums_line, which finds the line for one file name in text shaped like sha256sum output and
 * returns that line's digest in lower case, or an empty string when no line counts. The first test
 * runs the real /usr/bin/sha256sum in text and binary mode over three files, two of whose names
 * differ only in case and one of which holds a space. It then compares each lookup with
 * orvex::sha256_hex of the file's content. A table test pins which line shapes count, and a last
 * test replays the rows kv3test::sums_rows provides for the name a.zip.
 */
#include "net/keys/sums_line.h"

#include "net/process/run_capture.h"
#include "orvex/checks/sha256.h"
#include "tests/support/file_text.h"
#include "tests/support/sums_rows.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using upgrades::update::sums_line;

// Sixty-four hex digits, the length of a SHA-256 digest. high has the same digits in upper case,
// so a match on it must still come back as low.
const std::string low = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string high = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";
// A valid digest that differs from low, used for lines of other names and for a later duplicate
// line.
const std::string other = std::string(64, 'e');

TEST(SumsLine, LinesAsSha256sumWritesThemInBothModes)
{
    kv3test::TempFolder temp;
    const std::pair<std::string, std::string> files[] = {
        {"kv3-linux.zip", "the package"}, {"Kv3-Linux.zip", "another package"}, {"with space.AppImage", "an image"}};
    for (const auto& [name, content] : files) {
        kv3test::write_file(temp.path() / name, content);
    }
    // sha256sum's -b mode puts a '*' before each name, while -t uses a second space, so the lookup
    // must accept both separators.
    for (const char* mode : {"-t", "-b"}) {
        std::string sums;
        int status = -1;
        // Running inside the temp folder makes sha256sum print bare names, which the lookups below
        // match as given. The output is printed if the run fails.
        ASSERT_EQ(sdlfe::run_capture_in_folder({"/usr/bin/sha256sum", mode, "Kv3-Linux.zip", "kv3-linux.zip",
                                                "with space.AppImage"},
                                               temp.path().string(), 10, sums, &status, false),
                  0)
            << sums;
        SCOPED_TRACE(sums);
        for (const auto& [name, content] : files) {
            EXPECT_EQ(sums_line(sums, name), orvex::sha256_hex(content.data(), content.size())) << name;
        }
        // Names match exactly and whole: an all-capital name or a name cut before its extension
        // finds nothing.
        EXPECT_EQ(sums_line(sums, "KV3-LINUX.ZIP"), "");
        EXPECT_EQ(sums_line(sums, "kv3-linux"), "");
    }
}

TEST(SumsLine, WhichLinesCount)
{
    struct Case {
        const char* what;
        std::string text;
        std::string found;
    };
    // Each case looks up "a.zip". The cases pin this shape: exactly 64 hex digits, one space, then
    // an optional second space or '*', then the name up to the line end, with a closing CR
    // dropped. A tab, 63 digits, a non-hex letter, trailing blanks or a folder before the name
    // break the match. When two lines match, the first one wins.
    const Case cases[] = {
        {"two spaces", low + "  a.zip\n", low},
        {"one space, no mode mark", low + " a.zip", low},
        {"binary mark and upper case", high + " *a.zip\n", low},
        {"CR LF", low + "  a.zip\r\n", low},
        {"a tab instead of the space", low + "\ta.zip\n", ""},
        {"a tab after the space", low + " \ta.zip\n", ""},
        {"the 65th character is no space", low + "x a.zip\n", ""},
        {"63 digits", low.substr(1) + "  a.zip\n", ""},
        {"no hexadecimal digits", std::string(64, 'g') + "  a.zip\n", ""},
        {"another name's line first", other + "  b.zip\n" + low + "  a.zip", low},
        {"the first of two lines wins", low + "  a.zip\n" + other + "  a.zip\n", low},
        {"a name only after the mark", low + " *", ""},
        {"trailing blanks are part of the name", low + "  a.zip \n", ""},
        {"a name in a folder", low + "  dir/a.zip\n", ""},
        {"no such file", other + "  b.zip\n", ""},
        {"an empty text", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sums_line(c.text, "a.zip"), c.found) << c.what;
    }
}

TEST(SumsLine, AgreesWithTheKitsLookup)
{
    // Each shared row holds a text, the expected digest and a description, and it is checked
    // against the name a.zip.
    for (const kv3test::SumsRow& row : kv3test::sums_rows()) {
        EXPECT_EQ(sums_line(row.text, "a.zip"), row.found) << row.what;
    }
}

} // namespace
