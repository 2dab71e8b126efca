/*
 * Tests the two records the launcher keeps in its folder. launcher-updated.txt is written by
 * write_launcher_updated before an update and consumed by read_launcher_updated on the next start.
 * launcher-version.txt is kept by note_launcher_version and holds the highest version started
 * there. Reading the update note deletes the file whatever it held, so an update is reported once,
 * and a tag containing a newline is refused rather than written. note_launcher_version returns a
 * count code chosen from the record, from whether the launcher ran before and from whether an
 * update note was just read.
 */
#include "upgrades/self_update/launcher_records.h"

#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// The note's comment line and CRLF line endings are accepted, and src=github sets first_home.
TEST(LauncherRecords, UpdateNoteIsReadOnceAndRemoved)
{
    kv3test::TempFolder folder;
    const std::string at = folder.path().string();
    kv3test::write_file(folder.path() / "launcher-updated.txt",
                        "# The launcher's own update\r\nfrom=2.4.0\r\nto=2.4.1\r\nsrc=github\r\n");
    // Seeded with a marker so the second, empty read can be shown to leave the outputs alone.
    std::string from = "untouched";
    std::string to;
    bool first_home = false;
    ASSERT_TRUE(sdlfe::read_launcher_updated(at, from, to, first_home));
    EXPECT_EQ(from, "2.4.0");
    EXPECT_EQ(to, "2.4.1");
    EXPECT_TRUE(first_home);
    // Reading consumes the note, so a later start cannot report the same update again.
    EXPECT_FALSE(fs::exists(folder.path() / "launcher-updated.txt"));

    from = "untouched";
    EXPECT_FALSE(sdlfe::read_launcher_updated(at, from, to, first_home));
    EXPECT_EQ(from, "untouched");
    // An empty folder path finds no note.
    EXPECT_FALSE(sdlfe::read_launcher_updated("", from, to, first_home));
}

TEST(LauncherRecords, UpdateNoteWrittenForTheNextStart)
{
    kv3test::TempFolder folder;
    const std::string at = folder.path().string();
    for (const bool github : {true, false}) {
        // Each pass overwrites the note, and the read below removes it again, so the next pass and
        // the check after the loop start with no file.
        sdlfe::write_launcher_updated(at, "2.4.1", "2.5.0", github);
        EXPECT_EQ(kv3test::read_file(folder.path() / "launcher-updated.txt"),
                  std::string("# The launcher's own update, reported once by the new launcher (docs/launcher.md, "
                              "Counts)\nfrom=2.4.1\nto=2.5.0\nsrc=") +
                      (github ? "github" : "mirror") + "\n");
        std::string from;
        std::string to;
        // Seeded opposite to the expected value, so the assertion proves that the read set it.
        bool first_home = !github;
        ASSERT_TRUE(sdlfe::read_launcher_updated(at, from, to, first_home));
        EXPECT_EQ(first_home, github);
    }
    // A tag from a release list cannot forge a line of the note.
    sdlfe::write_launcher_updated(at, "2.4.1", "2.5.0\nsrc=github", false);
    // The tag holds a newline, and nothing is written at all rather than a note with an extra src
    // line.
    EXPECT_FALSE(fs::exists(folder.path() / "launcher-updated.txt"));
}

TEST(LauncherRecords, UpdateNoteSourceAndMissingTarget)
{
    struct Case {
        const char* text;
        bool noted;
        bool first_home;
    };
    // Only the exact lower-case src=github sets first_home. A missing from still counts as a note
    // and a missing to does not, yet first_home is still taken from src.
    const Case cases[] = {
        {"from=1\nto=2\nsrc=GitHub\n", true, false},
        {"from=1\nto=2\nsrc=mirror\n", true, false},
        {"to=2\nsrc=github", true, true},
        {"from=1\nsrc=github\n", false, true},
        {"", false, false},
    };
    for (const Case& c : cases) {
        kv3test::TempFolder folder;
        kv3test::write_file(folder.path() / "launcher-updated.txt", c.text);
        std::string from;
        std::string to;
        bool first_home = false;
        EXPECT_EQ(sdlfe::read_launcher_updated(folder.path().string(), from, to, first_home), c.noted) << c.text;
        EXPECT_EQ(first_home, c.first_home) << c.text;
        // The file is removed whatever the outcome, even when the read returns false.
        EXPECT_FALSE(fs::exists(folder.path() / "launcher-updated.txt")) << c.text;
    }
}

TEST(LauncherRecords, VersionRecordDecidesInstallAndUpdateCounts)
{
    struct Case {
        std::optional<std::string> recorded;  // none: no record
        bool ran_before;
        bool update_noted;
        int result;
        const char* previous;
        bool rewritten;  // else the record stays as it was
    };
    // In these cases, 2 comes from an older record on a start without an update note, 1 from no
    // record on a first run, and 0 from everything else; an update note turns 2 into 0. The record
    // is rewritten unless it already holds an equal or higher version.
    const Case cases[] = {
        {"2.4.0", true, false, 2, "2.4.0", true},
        {"2.5.0", true, false, 0, "2.5.0", false},
        {"2.4.1", true, false, 0, "2.4.1", false},
        {std::nullopt, false, false, 1, "", true},
        {std::nullopt, true, false, 0, "", true},
        {"2.4.0", true, true, 0, "2.4.0", true},
        {"2.5.0", true, true, 0, "2.5.0", false},
        {std::nullopt, false, true, 0, "", true},
    };
    const std::string written = "# The highest launcher version started here (docs/launcher.md, Counts)\n"
                                "version=2.4.1\n";
    for (const Case& c : cases) {
        kv3test::TempFolder folder;
        const fs::path record = folder.path() / "launcher-version.txt";
        // Of the two version lines the last one counts: a record ending in 2.5.0 is left alone,
        // and previous reports 2.5.0, not 0.1.
        const std::string before = c.recorded ? "# older\r\nversion=0.1\r\nversion=" + *c.recorded + "\r\n" : "";
        if (c.recorded) {
            kv3test::write_file(record, before);
        }
        // previous starts as stale to show that it is cleared to empty when no record exists.
        std::string previous = "stale";
        const std::string label = c.recorded.value_or("(none)") + (c.ran_before ? " ran" : " new") +
                                  (c.update_noted ? " noted" : "");
        EXPECT_EQ(sdlfe::note_launcher_version(folder.path().string(), c.ran_before, c.update_noted, "2.4.1",
                                               previous),
                  c.result)
            << label;
        EXPECT_EQ(previous, c.previous) << label;
        // A rewrite drops the old comment, the CRLF endings and the extra version line.
        EXPECT_EQ(kv3test::read_file(record), c.rewritten ? written : before) << label;
    }
}

TEST(LauncherRecords, NothingHappensWithoutAFolderOrAVersion)
{
    kv3test::TempFolder folder;
    std::string previous = "stale";
    // Without a folder the result is 0, and previous is still cleared.
    EXPECT_EQ(sdlfe::note_launcher_version("", false, false, "2.4.1", previous), 0);
    EXPECT_EQ(previous, "");
    // An empty running version writes no record.
    EXPECT_EQ(sdlfe::note_launcher_version(folder.path().string(), false, false, "", previous), 0);
    EXPECT_FALSE(fs::exists(folder.path() / "launcher-version.txt"));
    EXPECT_EQ(sdlfe::launcher_version(), "2.4.1");
}

} // namespace
