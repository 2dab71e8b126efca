/*
 * Checks remember_notes against a kv3.cfg in a temporary write folder. It takes a checksum of the
 * shown notes and compares it with the kept kv3_notes value. kv3.cfg is rewritten only when the
 * two differ, and the checksum stays in the options even when the file cannot be written.
 */
#include "tests/screens/screen_fixture.h"

#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class RememberNotes : public screentest::ScreenTest {
protected:
    // Every test writes under the temporary folder, so write_dir points there before any launcher
    // call.
    void SetUp() override
    {
        ASSERT_FALSE(temp.path().empty());
        launcher.options.write_dir = temp.path().string();
    }
    fs::path cfg() const { return temp.path() / "kv3.cfg"; }

    kv3test::TempFolder temp;
};

TEST_F(RememberNotes, TheShownNotesChecksumGoesIntoKv3CfgOnlyWhenItChanged)
{
    struct Case {
        const char* name;
        std::vector<std::string> notes;
        std::string kept;
        std::string after_kept;
        std::string after_file;
    };
    // The starting file has a stale kv3_notes line between two others. The rewritten files put
    // kv3_notes first and keep the other lines in order, with their \r\n endings.
    const std::string before = "install=/games/Korvath 3\r\nkv3_notes=0badf00d\r\nlink_kv1=/k1\r\n";
    const Case cases[] = {
        // CRC-32 of "A\nB\n", MSB first from 0 without a final XOR (zlib's would be 2de1a10b).
        {"new notes", {"A", "B"}, "0badf00d", "ce341341",
         "kv3_notes=ce341341\r\ninstall=/games/Korvath 3\r\nlink_kv1=/k1\r\n"},
        {"other lines", {"Read me first.", "Then play."}, "", "f913b20c",
         "kv3_notes=f913b20c\r\ninstall=/games/Korvath 3\r\nlink_kv1=/k1\r\n"},
        {"the same notes as kept", {"A", "B"}, "ce341341", "ce341341", before},
        {"no notes", {}, "0badf00d", "0badf00d", before},
        {"no notes and none kept", {}, "", "", before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same starting file is written before each case, so one case's write cannot change
        // the next case's comparison.
        kv3test::write_file(cfg(), before);
        launcher.view.main_notes_once = c.notes;
        launcher.options.kv3_notes = c.kept;
        launcher.play_flow.remember_notes();
        EXPECT_EQ(launcher.options.kv3_notes, c.after_kept);
        EXPECT_EQ(kv3test::read_file(cfg()), c.after_file);
    }
}

// With no notes and nothing kept, no kv3.cfg is created at all, not even an empty one.
TEST_F(RememberNotes, NoNotesMakeNoFile)
{
    launcher.view.main_notes_once.clear();
    launcher.play_flow.remember_notes();
    EXPECT_FALSE(fs::exists(cfg()));
}

TEST_F(RememberNotes, AFailedWriteStillKeepsTheChecksumForThisRun)
{
    // A plain file sits where the write folder should be, so creating kv3.cfg beneath it must
    // fail.
    kv3test::write_file(temp.path() / "not-a-folder", "x");
    launcher.options.write_dir = (temp.path() / "not-a-folder").string();
    launcher.view.main_notes_once = {"A", "B"};
    launcher.play_flow.remember_notes();
    EXPECT_EQ(launcher.options.kv3_notes, "ce341341");
    // The file standing in for the folder keeps its one byte; nothing was written over it.
    EXPECT_EQ(kv3test::read_file(temp.path() / "not-a-folder"), "x");
}

} // namespace
