// Both CUE sheet readers on every prefix and on single-byte changes of two
// sheets: no crash, no undefined behaviour (this runs under ASan and UBSan
// in the sanitizer build), quick on each input, and what they give keeps
// their promises.
#include "orvex/finder/cue_sheet.h"
#include "orvex/finder/private/cue_data_ranges.h"

#include "tests/support/byte_variants.h"
#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> sheets = {
    "REM GENRE Game\r\nCATALOG 0000000000000\r\nFILE \"Game (Track 1).bin\" BINARY\r\n"
    "  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\nFILE \"Game (Track 2).bin\" BINARY\r\n"
    "  TRACK 02 AUDIO\r\n    FLAGS DCP\r\n    INDEX 00 00:00:00\r\n    INDEX 01 00:02:00\r\n",
    "FILE game.bin BINARY\n TRACK 1 MODE2/2352\n  PREGAP 00:02:00\n  INDEX 1 0:0:0\n TRACK 2 audio\n"
    "  INDEX 0 12:34:56\n  INDEX 1 12:36:56\n TRACK 3 Audio\n  INDEX 01 79:59:74\n  POSTGAP 00:02:00\n",
};

// Bytes that steer a CUE reader somewhere new.
const std::string tokens = std::string("\"\r\n\t :-+0123456789FfIiTtAa\xff") + '\0';

class CueReadersFuzzed : public test_support::FolderTest {};

TEST_F(CueReadersFuzzed, EveryPrefixAndSingleByteChangesOfTwoSheets)
{
    const std::vector<std::string> inputs = fuzz_test::prefixes_and_steered_changes(sheets, tokens, 3, 20250117);

    const std::string file = path("sheet.cue");
    int read = 0;
    for (const std::string& input : inputs) {
        // A new file each time: truncating one on ext4 flushes it to disk.
        std::filesystem::remove(file);
        write("sheet.cue", input);
        const auto started = std::chrono::steady_clock::now();

        const std::vector<orvex::CueEntry> entries = orvex::cue_data_ranges(input);
        std::vector<orvex::CueTrack> tracks;
        std::string error;
        const bool parsed = orvex::parse_cue(file, tracks, error);

        const auto spent = std::chrono::steady_clock::now() - started;
        ASSERT_LT(spent, std::chrono::milliseconds(100)) << input;
        ASSERT_LE(entries.size(), 99u) << input;
        ASSERT_LE(tracks.size(), 99u) << input;
        for (const orvex::CueEntry& entry : entries) {
            ASSERT_LE(entry.file.size(), 4096u) << input;
        }
        if (parsed) {
            ++read;
            ASSERT_TRUE(error.empty()) << input;
            ASSERT_FALSE(tracks.empty()) << input;
            for (const orvex::CueTrack& track : tracks) {
                ASSERT_GE(track.index01, 0) << input;
                ASSERT_FALSE(track.file.empty()) << input;
                ASSERT_EQ(track.audio, track.mode == "AUDIO") << input;
            }
        } else {
            const bool known = error == "bad INDEX in " + file || error == "no tracks in " + file ||
                               error == "too many tracks in " + file ||
                               (error.starts_with("track ") && error.ends_with(" has no INDEX 01 or FILE"));
            ASSERT_TRUE(known) << input << "\n" << error;
        }
    }
    // Enough of the changed sheets must still read for the checks above to
    // mean something.
    EXPECT_GT(read, 500);
}

} // namespace
