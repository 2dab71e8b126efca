/*
 * Checks program_stamp, which returns the first valid marker-stamped value in a program file, and
 * first_output_line, which cuts a program's output down to one short line for messages. The stamp
 * cases are written into a temporary folder and read back by path. One file is built just over 1
 * MiB, so that a stamp straddles two read blocks.
 */
#include "games/program_files.h"

#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

const std::string marker = std::string("KV3-PROGRAM") + "-VERSION:";

std::string stamped(const std::string& value) { return marker + value + std::string(1, '\0'); }

TEST(ProgramStamp, FirstValidStampOfTheFile)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::string stamp;
    };
    // Per these cases, a value counts only if it is 1 to 63 bytes long, has no blank and ends in a
    // NUL. A refused value lets the search move on to the next marker, and no valid stamp gives an
    // empty string.
    const Case cases[] = {
        {"a stamp amid other bytes", "\x7f" "ELF junk" + stamped("v1.0.3") + "more", "v1.0.3"},
        {"63 bytes are a stamp", stamped(std::string(63, 'a')), std::string(63, 'a')},
        {"64 bytes are not", stamped(std::string(64, 'a')), ""},
        {"a blank is skipped for the next one", stamped("v1 0") + stamped("qm-v2.0.1"), "qm-v2.0.1"},
        {"an empty value is skipped", stamped("") + stamped("v3"), "v3"},
        {"no NUL after the value", marker + "v1.0.3", ""},
        {"no marker", std::string("v1.0.3") + '\0', ""},
        {"an empty file", "", ""},
    };
    kv3test::TempFolder folder;
    for (const Case& c : cases) {
        // Every case rewrites the same file in one folder, so the cases must run one after
        // another.
        const auto file = folder.path() / "program";
        kv3test::write_file(file, c.bytes);
        EXPECT_EQ(sdlfe::games::program_stamp(file.string()), c.stamp) << c.what;
    }
}

TEST(ProgramStamp, StampAcrossTheReadBlockBoundaryIsFound)
{
    kv3test::TempFolder folder;
    const auto file = folder.path() / "big-program";
    // The marker starts 10 bytes before the first 1 MiB block ends, so the
    // value and its NUL come with the second block.
    std::string bytes(1048576 - 10, 'x');
    bytes += stamped("v1.2.3");
    bytes += std::string(5000, 'y');
    kv3test::write_file(file, bytes);
    EXPECT_EQ(sdlfe::games::program_stamp(file.string()), "v1.2.3");
}

TEST(ProgramStamp, MissingFileHasNone)
{
    kv3test::TempFolder folder;
    EXPECT_EQ(sdlfe::games::program_stamp((folder.path() / "none").string()), "");
}

TEST(FirstOutputLine, ForMessages)
{
    // The first line ends at the first \r or \n, and an empty first line reads as nothing printed.
    // Up to 160 bytes are kept whole, and longer text is cut to 160 bytes plus "...".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "nothing printed"},
        {"\nsecond", "nothing printed"},
        {"\r\nsecond", "nothing printed"},
        {"one\rtwo", "one"},
        {"one\ntwo", "one"},
        {std::string(160, 'a') + "\nb", std::string(160, 'a')},
        {std::string(200, 'a'), std::string(160, 'a') + "..."},
    };
    for (const auto& [output, line] : cases) {
        EXPECT_EQ(sdlfe::games::first_output_line(output), line) << output;
    }
}

} // namespace
