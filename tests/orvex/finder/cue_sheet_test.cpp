// What parse_cue does with what is not a small sheet on disk: it reads no
// FIFO (it would wait for ever), no device (/dev/zero would fill memory) and
// nothing over 1 MiB, and tells a sheet it cannot read from an empty one.
#include "orvex/finder/cue_sheet.h"
#include "orvex/finder/private/cue_data_ranges.h"

#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class CueSheet : public test_support::FolderTest {
protected:
    // parse_cue's message for the sheet, or "read" with its track count.
    static std::string outcome(const std::string& sheet)
    {
        std::vector<orvex::CueTrack> tracks;
        std::string error;
        if (!orvex::parse_cue(sheet, tracks, error)) {
            return error;
        }
        return "read " + std::to_string(tracks.size());
    }
};

const std::string one_track = "FILE \"game.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";

TEST_F(CueSheet, OnlyARegularFileOfAtMostOneMebibyteIsRead)
{
    write("full.cue", one_track + std::string(1024 * 1024 - one_track.size(), ' '));
    write("large.cue", one_track + std::string(1024 * 1024 - one_track.size() + 1, ' '));
    write("empty.cue", "");
    write("rem.cue", "REM a\r\nREM b\r\n");
    ASSERT_EQ(::mkfifo(path("fifo.cue").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", path("zero.cue"));
    fs::create_directories(path("folder.cue"));
    fs::create_symlink(path("full.cue"), path("link.cue"));

    EXPECT_EQ(outcome(path("full.cue")), "read 1");
    EXPECT_EQ(outcome(path("link.cue")), "read 1");
    for (const std::string name : {"large.cue", "fifo.cue", "zero.cue", "folder.cue", "missing.cue"}) {
        EXPECT_EQ(outcome(path(name)), "cannot open " + path(name)) << name;
    }
    EXPECT_EQ(outcome(path("empty.cue")), "no tracks in " + path("empty.cue"));
    EXPECT_EQ(outcome(path("rem.cue")), "no tracks in " + path("rem.cue"));
}

TEST_F(CueSheet, ASheetThatCannotBeReadIsNotAnEmptyOne)
{
    write("locked.cue", one_track);
    ::chmod(path("locked.cue").c_str(), 0);
    const std::string sheet = path("locked.cue");
    EXPECT_EQ(test_support::run_unprivileged([&] { return outcome(sheet) == "cannot open " + sheet ? 0 : 1; }), 0);
}

TEST_F(CueSheet, TheTrackListIsEmptiedFirstAndTheErrorKeptOnSuccess)
{
    write("sheet.cue", one_track);
    std::vector<orvex::CueTrack> tracks(3);
    std::string error = "earlier";
    ASSERT_TRUE(orvex::parse_cue(path("sheet.cue"), tracks, error));
    EXPECT_EQ(error, "earlier");
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].file, "game.bin");
    EXPECT_EQ(tracks[0].mode, "MODE1/2352");
    EXPECT_FALSE(tracks[0].audio);

    tracks.resize(3);
    EXPECT_FALSE(orvex::parse_cue(path("missing.cue"), tracks, error));
    EXPECT_TRUE(tracks.empty());
}

// A sheet of the largest size read, one huge name and a TRACK line after
// another: both readers must stop at the hundredth track and keep no copy of
// the name, not ask for gigabytes.
TEST_F(CueSheet, AHugeNameWithThousandsOfTracksIsRefusedCheaply)
{
    std::string sheet = "FILE \"" + std::string(500 * 1000, 'n') + "\" BINARY\n";
    while (sheet.size() + 16 < 1024 * 1024) {
        sheet += "TRACK 01 AUDIO\n";
    }
    write("huge.cue", sheet);
    EXPECT_EQ(outcome(path("huge.cue")), "too many tracks in " + path("huge.cue"));
    const std::vector<orvex::CueEntry> entries = orvex::cue_data_ranges(sheet);
    ASSERT_EQ(entries.size(), 99u);
    EXPECT_TRUE(entries.back().file.empty());
}

} // namespace
