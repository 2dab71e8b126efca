// The kit's two CUE sheet readers over one table of sheets: the lenient one
// the walk uses on a sheet found in an archive, and the checking one that
// reads a sheet on disk. Where they are meant to agree, they must give the
// same file, number, audio flag and start.
#include "orvex/finder/cue_sheet.h"
#include "orvex/finder/private/cue_data_ranges.h"

#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Entries as "file|track|start|A" (A audio, D data), joined by "; ".
std::string shown(const std::vector<orvex::CueEntry>& entries)
{
    // The text form used in the table; the separator goes before every entry but the first.
    std::string text;
    for (const orvex::CueEntry& entry : entries) {
        // start is in bytes, e.g. 00:02:00 shows as 352800.
        text += (text.empty() ? "" : "; ") + entry.file + "|" + std::to_string(entry.track) + "|" +
                std::to_string(entry.start) + "|" + (entry.audio ? "A" : "D");
    }
    return text;
}

// Tracks as "file|number|mode|index00|index01" (with "+A" after the mode
// when audio is set), joined by "; ".
std::string shown(const std::vector<orvex::CueTrack>& tracks)
{
    // index00 shows as -1 when the track has no INDEX 00, and both indexes are in frames, e.g.
    // 00:02:00 shows as 150.
    std::string text;
    for (const orvex::CueTrack& track : tracks) {
        text += (text.empty() ? "" : "; ") + track.file + "|" + std::to_string(track.number) + "|" + track.mode +
                (track.audio ? "+A" : "") + "|" + std::to_string(track.index00) + "|" +
                std::to_string(track.index01);
    }
    return text;
}

// `count` tracks in one file, each a second after the one before.
std::string many_tracks(int count)
{
    // Track i starts at i % 60 seconds, so starts repeat after track 59; neither reader checks
    // their order.
    std::string sheet = "FILE \"disc.bin\" BINARY\n";
    for (int i = 1; i <= count; ++i) {
        // Seconds are written without padding, e.g. 00:7:00, which both readers accept.
        sheet += "  TRACK " + std::to_string(i) + " AUDIO\n    INDEX 01 00:" + std::to_string(i % 60) + ":00\n";
    }
    return sheet;
}

// What cue_data_ranges should give for many_tracks(count): start is i % 60 seconds of 75 sectors
// of 2352 bytes, e.g. track 2 at 2 × 75 × 2352 = 352,800.
std::string many_entries(int count)
{
    std::vector<orvex::CueEntry> entries;
    for (int i = 1; i <= count; ++i) {
        entries.push_back({"disc.bin", i, std::int64_t{i % 60} * 75 * 2352, true});
    }
    return shown(entries);
}

// What parse_cue should give for many_tracks(count): audio set, mode AUDIO, no INDEX 00 (-1) and
// INDEX 01 at (i % 60) × 75 frames.
std::string many_parsed(int count)
{
    std::vector<orvex::CueTrack> tracks;
    for (int i = 1; i <= count; ++i) {
        tracks.push_back({i, true, "AUDIO", "disc.bin", -1, (i % 60) * 75});
    }
    return shown(tracks);
}

struct Case {
    std::string name;
    std::string sheet;
    // Compared as the text of shown.
    std::string entries;  // cue_data_ranges
    std::string parsed;   // parse_cue: its tracks, or "!" and its message with "@" for the path
    // When set, the loop also checks the two results field by field.
    bool agree = false;   // both read the same file, number, audio flag and start
};

// Worked numbers: 03:58:12 is (3 × 60 + 58) × 75 + 12 = 17,862 frames; 04:00:00 is 18,000 frames
// or 42,336,000 bytes; 79:59:74 is 359,999 frames or 846,717,648 bytes; 01:-5:00 is 55 × 75 =
// 4,125 frames.
std::vector<Case> cases()
{
    // 4,096 bytes is the longest name both readers keep; at 4,097 the quoted name gives an empty
    // file to cue_data_ranges and a failure to parse_cue.
    const std::string name_4096(4096, 'n');
    const std::string name_4097(4097, 'n');
    // Where agree is false the readers differ: cue_data_ranges gives an empty file to unquoted or
    // unclosed names and caps at 99 entries, while parse_cue rejects seconds of 60, frames of 75
    // or more and negative minutes, and fails over 99 tracks.
    return {
        {"two files, a data track and an audio track",
         "FILE \"Game (Track 1).bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
         "FILE \"Game (Track 2).bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n",
         "Game (Track 1).bin|1|0|D; Game (Track 2).bin|2|352800|A",
         "Game (Track 1).bin|1|MODE1/2352|-1|0; Game (Track 2).bin|2|AUDIO+A|-1|150", true},
        {"two audio tracks in one file, INDEX 00 kept apart",
         "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n"
         "INDEX 00 03:58:12\nINDEX 01 04:00:00\n",
         "a.bin|1|0|A; a.bin|2|42336000|A", "a.bin|1|AUDIO+A|-1|0; a.bin|2|AUDIO+A|17862|18000", true},
        {"line ends CR LF",
         "FILE \"a.bin\" BINARY\r\nTRACK 01 MODE1/2352\r\nINDEX 01 00:02:00\r\nTRACK 02 AUDIO\r\n"
         "INDEX 01 01:00:00\r\n",
         "a.bin|1|352800|D; a.bin|2|10584000|A", "a.bin|1|MODE1/2352|-1|150; a.bin|2|AUDIO+A|-1|4500", true},
        {"keywords and modes in any case",
         "file \"a.bin\" binary\nTrack 01 audio\nINDEX 01 00:00:00\nFile \"b.bin\" BINARY\ntrack 2 Audio\n"
         "index 01 00:00:01",
         "a.bin|1|0|A; b.bin|2|2352|A", "a.bin|1|AUDIO+A|-1|0; b.bin|2|AUDIO+A|-1|1", true},
        {"a quoted name with a blank", "FILE \"Disc 1.bin\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\n",
         "Disc 1.bin|1|0|D", "Disc 1.bin|1|MODE2/2352|-1|0", true},
        {"a quote never closed", "FILE \"Disc 1.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "|1|0|A",
         "Disc 1.bin BINARY|1|AUDIO+A|-1|0"},
        {"a quote that ends the line", "FILE \"a.bin\"\nFILE \"\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "|1|0|A",
         "!track 1 has no INDEX 01 or FILE"},
        {"inner quotes", "FILE \"a \"b\".bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "a \"b\".bin|1|0|A",
         "a |1|AUDIO+A|-1|0"},
        {"a name without quotes", "FILE disc.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n", "|1|0|D",
         "disc.bin|1|MODE1/2352|-1|0"},
        {"FILE with nothing after it",
         "FILE \"a.bin\" BINARY\nFILE   \nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "|1|0|A",
         "a.bin|1|AUDIO+A|-1|0"},
        {"a track before any FILE", "TRACK 01 MODE1/2352\nINDEX 01 00:00:00\nFILE \"a.bin\" BINARY\n", "|1|0|D",
         "!track 1 has no INDEX 01 or FILE"},
        {"a track without INDEX 01", "FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 00 00:00:00\n", "a.bin|1|0|D",
         "!track 1 has no INDEX 01 or FILE"},
        {"the first track lacking a start is named, with its sign",
         "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK -3 AUDIO\nTRACK 04 AUDIO\n",
         "a.bin|1|0|A; a.bin|-3|0|A; a.bin|4|0|A", "!track -3 has no INDEX 01 or FILE"},
        {"an empty text", "", "", "!no tracks in @"},
        {"no TRACK line", "REM GENRE Game\nREM COMMENT \"x\"\nFILE \"a.bin\" BINARY\n", "", "!no tracks in @"},
        {"blank lines and other keywords", "\n  \r\nREM x\nCATALOG 1\nFILE \"a.bin\" BINARY\n\tTRACK 01 AUDIO\n"
         "  FLAGS DCP\n  PREGAP 00:02:00\n  INDEX 01 00:00:00\n  POSTGAP 00:02:00\n",
         "a.bin|1|0|A", "a.bin|1|AUDIO+A|-1|0", true},
        {"79:59:74 is the last frame of a CD",
         "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 79:59:74\n", "a.bin|1|846717648|A",
         "a.bin|1|AUDIO+A|-1|359999", true},
        {"60 seconds", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:60:00\n", "a.bin|1|10584000|A",
         "!bad INDEX in @"},
        {"75 frames", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:75\n", "a.bin|1|176400|A",
         "!bad INDEX in @"},
        {"80 frames", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:80\n", "a.bin|1|188160|A",
         "!bad INDEX in @"},
        {"a negative start", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 -1:00:00\n", "a.bin|1|-10584000|A",
         "!bad INDEX in @"},
        {"negative seconds in a start that is not",
         "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 01:-5:00\n", "a.bin|1|9702000|A",
         "a.bin|1|AUDIO+A|-1|4125", true},
        {"text after the frames", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:02:00xyz\n",
         "a.bin|1|352800|A", "a.bin|1|AUDIO+A|-1|150", true},
        {"a time that does not read", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nINDEX 01 00-02-00\n",
         "a.bin|1|0|A", "!bad INDEX in @"},
        {"a later INDEX 01 wins", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:01:00\nINDEX 1 00:02:00\n",
         "a.bin|1|352800|A", "a.bin|1|AUDIO+A|-1|150", true},
        {"INDEX 02 with a time changes nothing",
         "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:10\nINDEX 02 00:05:00\n", "a.bin|1|23520|A",
         "a.bin|1|AUDIO+A|-1|10", true},
        {"INDEX 02 without a time", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:10\nINDEX 02\n",
         "a.bin|1|23520|A", "!bad INDEX in @"},
        {"INDEX without a number", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:10\nINDEX x 00:00:00\n",
         "a.bin|1|23520|A", "!bad INDEX in @"},
        {"an INDEX line before the first TRACK",
         "INDEX 01 99:99:99\nINDEX 01 nonsense\nFILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:01\n",
         "a.bin|1|2352|A", "a.bin|1|AUDIO+A|-1|1", true},
        {"a track number that is no number", "FILE \"a.bin\" BINARY\nTRACK xx AUDIO\nINDEX 01 00:00:00\n",
         "a.bin|0|0|A", "a.bin|0||-1|0"},
        {"a track without a mode", "FILE \"a.bin\" BINARY\nTRACK 01\nINDEX 01 00:00:00\n", "a.bin|1|0|D",
         "a.bin|1||-1|0", true},
        {"a track number glued to its mode", "FILE \"a.bin\" BINARY\nTRACK 01AUDIO\nINDEX 01 00:00:00\n",
         "a.bin|1|0|D", "a.bin|1|AUDIO+A|-1|0"},
        // Numbers past int's range are not read at all, nor taken at an end.
        {"minutes 2147483647", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 2147483647:59:74\n",
         "a.bin|1|22728966930429648|A", "a.bin|1|AUDIO+A|-1|9663676415999", true},
        {"minutes 2147483648", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 2147483648:00:00\n",
         "a.bin|1|0|A", "!bad INDEX in @"},
        {"frames -2147483649",
         "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 01:00:00\nINDEX 01 100:00:-2147483649\n",
         "a.bin|1|10584000|A", "!bad INDEX in @"},
        {"INDEX 4294967297 is no INDEX 1",
         "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:01\nINDEX 4294967297 00:00:02\n",
         "a.bin|1|2352|A", "!bad INDEX in @"},
        {"TRACK 99999999999", "FILE \"a.bin\" BINARY\nTRACK 99999999999 AUDIO\nINDEX 01 00:00:00\n",
         "a.bin|0|0|A", "a.bin|0||-1|0"},
        {"a name of 4,096 bytes",
         "FILE \"" + name_4096 + "\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", name_4096 + "|1|0|A",
         name_4096 + "|1|AUDIO+A|-1|0", true},
        {"a name of 4,096 bytes without quotes",
         "FILE " + name_4096 + " BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "|1|0|A",
         name_4096 + "|1|AUDIO+A|-1|0"},
        {"a name of 4,097 bytes",
         "FILE \"" + name_4097 + "\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "|1|0|A",
         "!track 1 has no INDEX 01 or FILE"},
        {"a name of 4,097 bytes without quotes",
         "FILE \"a.bin\"\nFILE " + name_4097 + " BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "|1|0|A",
         "!track 1 has no INDEX 01 or FILE"},
        {"99 tracks", many_tracks(99), many_entries(99), many_parsed(99), true},
        {"100 tracks", many_tracks(100), many_entries(99), "!too many tracks in @"},
    };
}

class CueReaders : public test_support::FolderTest {};

TEST_F(CueReaders, BothReadersOverOneTableOfSheets)
{
    // Each case runs both readers and checks each against its own expectation, then against the
    // other where they agree.
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<orvex::CueEntry> entries = orvex::cue_data_ranges(c.sheet);
        EXPECT_EQ(shown(entries), c.entries);

        const std::string sheet = path("sheet.cue");
        write("sheet.cue", c.sheet);
        // A stale track and a sentinel error show that parse_cue empties the list and leaves error
        // alone when it succeeds.
        std::vector<orvex::CueTrack> tracks = {orvex::CueTrack{}};
        std::string error = "untouched";
        const bool read = orvex::parse_cue(sheet, tracks, error);
        // A leading ! marks an expected failure, with the message after it.
        if (c.parsed.starts_with("!")) {
            std::string message = c.parsed.substr(1);
            // @ in the message becomes the sheet's full path.
            if (const std::size_t at = message.find('@'); at != std::string::npos) {
                message.replace(at, 1, sheet);
            }
            EXPECT_FALSE(read);
            EXPECT_EQ(error, message);
        } else {
            EXPECT_TRUE(read) << error;
            EXPECT_EQ(error, "untouched");
            EXPECT_EQ(shown(tracks), c.parsed);
        }

        if (c.agree) {
            // ASSERT, so a failed read or a size mismatch stops before the indexes below go out of
            // range.
            ASSERT_TRUE(read);
            ASSERT_EQ(entries.size(), tracks.size());
            for (std::size_t i = 0; i < tracks.size(); ++i) {
                EXPECT_EQ(entries[i].file, tracks[i].file) << i;
                EXPECT_EQ(entries[i].track, tracks[i].number) << i;
                EXPECT_EQ(entries[i].audio, tracks[i].audio) << i;
                // A start in bytes is its INDEX 01 frame times 2352.
                EXPECT_EQ(entries[i].start, tracks[i].index01 * 2352) << i;
            }
        }
    }
}

} // namespace
