/*
 * Tests Files, the engine's file back-end, on a scratch folder. Relative names resolve inside the
 * folder's ui subfolder, absolute paths are opened as given, and an open handle serves the read,
 * seek, tell and length calls the engine makes. A handle of 0 means the file could not be opened.
 */
#include "ui/backends/ui_files.h"

#include "tests/support/file_text.h"
#include "tests/support/ui_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class UiFiles : public testing::Test {
protected:
    UiFiles() { files.set_folder(scratch.path().string()); }

    uitest::Scratch scratch;
    sdlfe::Files files;
};

TEST_F(UiFiles, OpensDocumentsInsideTheUiFolder)
{
    kv3test::write_file(scratch.path() / "ui" / "style" / "cards.rcss", "body { }");
    kv3test::write_file(scratch.path() / "cards.rcss", "wrong one");

    std::string text;
    ASSERT_TRUE(files.LoadFile("style/cards.rcss", text));
    EXPECT_EQ(text, "body { }");
    // The copy at the folder's root is not found, because relative names look only under ui.
    EXPECT_EQ(files.Open("cards.rcss"), 0u);
}

TEST_F(UiFiles, AbsolutePathStandsForItself)
{
    const auto outside = scratch.path() / "elsewhere" / "font.ttf";
    kv3test::write_file(outside, "glyphs");
    std::string text;
    ASSERT_TRUE(files.LoadFile(outside.string(), text));
    EXPECT_EQ(text, "glyphs");
}

TEST_F(UiFiles, MissingFileGivesNoHandle)
{
    EXPECT_EQ(files.Open("launcher.rml"), 0u);
    std::string text;
    EXPECT_FALSE(files.LoadFile("launcher.rml", text));
}

TEST_F(UiFiles, ReadSeekAndTell)
{
    kv3test::write_file(scratch.path() / "ui" / "data.txt", "0123456789");
    const Rml::FileHandle file = files.Open("data.txt");
    ASSERT_NE(file, 0u);

    struct Case {
        long offset;
        int origin;
        size_t position;
    };
    // Any origin but SEEK_SET and SEEK_CUR counts from the end.
    const Case cases[] = {
        {4, SEEK_SET, 4}, {2, SEEK_CUR, 6}, {-3, SEEK_END, 7}, {-1, 7, 9}, {0, 7, 10}, {-5, SEEK_CUR, 5},
    };
    // Traced over ten bytes: 4 from the start gives 4, then 2 on gives 6, and 3 back from the end
    // gives 7. The unknown origin then gives 9 and 10, and 5 back from 10 gives 5.
    for (const Case& c : cases) {
        EXPECT_TRUE(files.Seek(file, c.offset, c.origin)) << c.offset << " from " << c.origin;
        EXPECT_EQ(files.Tell(file), c.position) << c.offset << " from " << c.origin;
    }
    // A position before the start is refused.
    EXPECT_FALSE(files.Seek(file, -1, SEEK_SET));

    ASSERT_TRUE(files.Seek(file, 8, SEEK_SET));
    char buffer[8] = {};
    // From position 8 only two of the ten bytes remain, so Read returns 2 and leaves the position
    // at the end.
    EXPECT_EQ(files.Read(buffer, sizeof buffer, file), 2u);
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_EQ(files.Length(file), 10u);
    EXPECT_EQ(files.Tell(file), 10u);
    files.Close(file);
}

} // namespace
