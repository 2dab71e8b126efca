/*
 * Checks three text helpers: the warning given when Windows runs the program under a code page
 * other than UTF-8, the temp folder found through TMPDIR, and the copy of a path's bytes into a
 * string.
 */
#include "orvex/text/code_page.h"

#include "tests/support/env_var.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(CodePageNote, IsEmptyForUtf8AndWarnsForAnyOtherPage)
{
    const std::string tail =
        "; Windows 10 version 1903 or later reads the program's own setting): a folder or file name outside that "
        "code page, such as the user's own name, will not work";
    // Only 65001 gives no note; every other page, including 0 and the largest 32-bit value, gets
    // the same sentence with the page number printed in decimal and nothing clamped.
    const std::pair<std::uint32_t, std::string> cases[] = {
        {65001, ""},
        {1252, "Windows is not using UTF-8 for this program (code page 1252" + tail},
        {0, "Windows is not using UTF-8 for this program (code page 0" + tail},
        {4294967295u, "Windows is not using UTF-8 for this program (code page 4294967295" + tail},
    };
    for (const auto& [page, note] : cases) {
        EXPECT_EQ(orvex::code_page_note_for(page), note) << page;
    }
    // With no page given, the running process is expected to give no note at all.
    EXPECT_EQ(orvex::code_page_note(), "");
}

TEST(TempFolder, FollowsTmpdirAndSaysWhenThereIsNone)
{
    kv3test::TempFolder temp;
    const std::string missing = (temp.path() / "missing").string();
    struct Case {
        std::string tmpdir;
        std::string folder;
        std::string error;
    };
    // A TMPDIR naming a folder that exists is returned with the error left untouched; one naming a
    // missing folder gives an empty result and the message, and a null error pointer gives the
    // same folder either way.
    const Case cases[] = {
        {temp.path().string(), temp.path().string(), "untouched"},
        {missing, "", "this computer has no temp folder"},
    };
    for (const Case& c : cases) {
        const kv3test::EnvVar tmpdir("TMPDIR", c.tmpdir);
        std::string error = "untouched";
        EXPECT_EQ(orvex::temp_folder(&error), c.folder) << c.tmpdir;
        EXPECT_EQ(error, c.error) << c.tmpdir;
        EXPECT_EQ(orvex::temp_folder(nullptr), c.folder) << c.tmpdir;
    }
}

TEST(PathText, GivesThePathsBytes)
{
    // Each path comes back byte for byte, the invalid 0xff byte included; the earlier text
    // "before" is replaced, not appended to, and the fallback is never used for these.
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {"", ""},
        {"/games/caf\xc3\xa9/\xff", "/games/caf\xc3\xa9/\xff"},
        {"relative/x", "relative/x"},
    };
    for (const auto& [path, want] : cases) {
        std::string text = "before";
        EXPECT_TRUE(orvex::path_text(path, text));
        EXPECT_EQ(text, want);
        EXPECT_EQ(orvex::path_text_or(path, "fallback"), want);
    }
}

}  // namespace
