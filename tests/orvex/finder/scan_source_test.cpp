// The source scan over folders, disc images, CUE sheets and archives that
// zip, 7z, bsdtar, xorriso and sox make at test time, judged by the test
// game's hooks: one table of what was picked against the answer's fields,
// its report and the hook calls it cost.
#include "orvex/finder/scan_source.h"

#include "tests/orvex/finder/scan_test_support.h"
#include "tests/support/raw_sectors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// CD frames of 2352 bytes, 75 to the second.
constexpr std::size_t kFrameBytes = 2352;

// Turns a frame count into a CUE time MM:SS:FF, with 4500 frames to the minute; for example 4575
// frames gives 4575 / 4500 = 1, 4575 / 75 % 60 = 1 and 4575 % 75 = 0, so "01:01:00". Minutes do
// not wrap, so past 99 they take three digits.
std::string cue_time(std::size_t frames)
{
    char text[64] = {};
    // snprintf truncates within the 64 bytes and always ends the text with a terminator.
    std::snprintf(text, sizeof text, "%02zu:%02zu:%02zu", frames / 4500, frames / 75 % 60, frames % 75);
    return text;
}

class ScanSource : public test_support::ScanTest {};

TEST_F(ScanSource, WhatIsFoundWhereAndWhatTheReportSays)
{
    using test_support::game_file;
    const std::string installed = game_file("1.2", 3);
    // The disc's label shows in the report as KV3DISC, and DISC.ID is the file the hooks score.
    const std::string cooked = disc({{"DISC.ID", game_file("2.0", 5)}, {"README.TXT", "readme"}});
    // The expected fields put a raw Mode 1 image's data at byte 16 of its sector and a Mode 2
    // one's at byte 24 (offset=24), after the CD sector headers.
    const std::string mode1 = kv3test::raw_sectors(cooked, 1);
    const std::string mode2 = kv3test::raw_sectors(cooked, 2);
    const std::string disc_found = "kind=2 game=kv3 version=2.0 score=5 ";
    const std::string labelled = ": a disc image labelled \"KV3DISC\"\n";

    // A BIN of the data track (raw Mode 1) and two tracks of a second of
    // audio each, with its sheet.
    const std::size_t data_frames = mode1.size() / kFrameBytes;
    // The data track is followed by two audio tracks of 75 frames each, so track 03 starts 75
    // frames after track 02.
    const std::string bin = mode1 + audio(1) + audio(1);
    // `file` is the name the FILE line gives, which may differ in case from the member.
    // `first_audio` is track 02's INDEX 01. INDEX 00 sits two frames before the data ends as a
    // pregap, and lines end in CRLF.
    const auto sheet = [&](const std::string& file, const std::string& first_audio) {
        return "FILE \"" + file + "\" BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n"
               "  TRACK 02 AUDIO\r\n    INDEX 00 " + cue_time(data_frames - 2) + "\r\n    INDEX 01 " + first_audio +
               "\r\n  TRACK 03 AUDIO\r\n    INDEX 01 " + cue_time(data_frames + 75) + "\r\n";
    };
    // The audio entries are byte offsets of each INDEX 01 into the BIN, so the INDEX 00 pregap
    // does not move them. Track 03 lies 75 * 2352 = 176400 bytes after track 02.
    const std::string track2 = std::to_string(data_frames * kFrameBytes);
    const std::string track3 = std::to_string((data_frames + 75) * kFrameBytes);

    // Archives nested in each other: nest[0] holds the installed copy, each
    // next one holds the one before.
    const auto nested = [&](int levels, const std::string& top) {
        // The innermost zip holds the installed copy. The loop wraps it in levels - 1 further
        // zips, and `top` wraps the last, so nested(4, ...) leaves four inner.zip members between
        // `top` and GAME/. Names carry `top` so that the two calls do not overwrite each other's
        // zips.
        std::string inner = pack("n" + std::to_string(levels) + "-" + top + ".zip",
                                 {{"GAME/DATA/INTRO.DAT", installed}});
        for (int level = levels - 1; level >= 1; --level) {
            inner = pack("n" + std::to_string(level) + "-" + top + ".zip", {{"inner.zip", read(inner)}});
        }
        return pack(top, {{"inner.zip", read(inner)}});
    };

    // Mixed-case Data/Intro.dat is still found, and picking SETUP.EXE itself answers with this
    // folder as `where`.
    const std::string copy_folder = stage({{"SETUP.EXE", "program"}, {"Data/Intro.dat", installed}});
    // A refused intro.dat beside a good DISC.ID gives kind=0 with one hook call, so the disc's
    // file is not taken in its place here.
    const std::string refused_folder =
        stage({{"data/intro.dat", "an old save"}, {"DISC.ID", game_file("2.0", 5)}});
    const std::string disc_folder = stage({{"Disc.Id", game_file("2.0", 5)}, {"readme.txt", "x"}});
    const std::string sheet_folder = stage({{"game.bin", bin}, {"game.cue", sheet("game.bin", cue_time(data_frames))}});
    // DISC.ID is 5000 bytes, over the probe's largest size, so the hook is never called for it.
    const std::string large_disc = stage({{"large.iso", disc({{"DISC.ID", std::string(5000, 'K')}})}});
    // The hook is called once, but a score of 0 is no find.
    const std::string zero_disc = stage({{"zero.iso", disc({{"DISC.ID", game_file("2.0", 0)}})}});
    const std::string text_file = stage({{"notes.txt", "just some notes\n"}}) + "/notes.txt";

    struct Case {
        // Each case: what the test names it, the path scanned, the expected test_support::fields
        // text, the expected report and the expected number of hook calls.
        std::string what;
        std::string picked;
        std::string fields;
        std::string report;
        int calls = 0;
        // The answer's `where`, when it is not the picked path.
        std::string where = {};
    };
    // Each "into inner.zip" line of a report marks an archive opened inside another. The fifth
    // nested level is not opened, so its copy is neither reported nor costs a call. In the score 3
    // after score 4 case, both are checked, two calls, and the installed copy still wins.
    const std::vector<Case> cases = {
        {"a folder of an installed copy in a zip, beside a readme",
         pack("copy.zip", {{"readme.txt", "read me"}, {"GAME/DATA/INTRO.DAT", installed}}),
         "kind=1 game=kv3 version=1.2 score=3 inner=GAME/", "  an installed copy at GAME/\n", 1},
        {"an installed copy at the top of a 7z",
         pack("top.7z", {{"data/intro.dat", installed}, {"readme.txt", "read me"}}),
         "kind=1 game=kv3 version=1.2 score=3", "  an installed copy at the top\n", 1},
        {"an ISO in a zip in a tar.xz",
         pack("iso-in-zip.tar.xz", {{"inner.zip", read(pack("i1.zip", {{"disc.iso", cooked}}))}}),
         disc_found + "items=0:inner.zip:16,1:disc.iso:0 label=KV3DISC image=disc.iso offset=0",
         "  into inner.zip\n  disc.iso" + labelled, 1},
        {"a raw Mode 1 image in a zip in a tar.xz",
         pack("mode1-in-zip.tar.xz", {{"inner.zip", read(pack("i2.zip", {{"disc.bin", mode1}}))}}),
         disc_found + "items=0:inner.zip:16,2:disc.bin:16 label=KV3DISC image=disc.bin raw",
         "  into inner.zip\n  disc.bin" + labelled, 1},
        {"a raw Mode 2 image in a zip in a tar.xz",
         pack("mode2-in-zip.tar.xz", {{"inner.zip", read(pack("i3.zip", {{"disc.img", mode2}}))}}),
         disc_found + "items=0:inner.zip:16,2:disc.img:24 label=KV3DISC image=disc.img offset=24 raw",
         "  into inner.zip\n  disc.img" + labelled, 1},
        {"an ISO in a zip", pack("iso.zip", {{"discs/disc.iso", cooked}}),
         disc_found + "items=1:discs/disc.iso:0 label=KV3DISC image=discs/disc.iso offset=0",
         "  discs/disc.iso" + labelled, 1},
        {"a raw Mode 1 image in a 7z", pack("mode1.7z", {{"disc.bin", mode1}}),
         disc_found + "items=2:disc.bin:16 label=KV3DISC image=disc.bin raw", "  disc.bin" + labelled, 1},
        {"a raw Mode 2 image in a zip", pack("mode2.zip", {{"disc.img", mode2}}),
         disc_found + "items=2:disc.img:24 label=KV3DISC image=disc.img offset=24 raw", "  disc.img" + labelled, 1},
        {"a BIN whose sheet (after it, naming it in capitals) lists two audio tracks",
         pack("sheet.tar.xz", {{"cd/game.bin", bin}, {"cd/game.cue", sheet("GAME.BIN", cue_time(data_frames))}}),
         disc_found + "items=2:cd/game.bin:16 label=KV3DISC audio=cd/GAME.BIN#2@" + track2 + ",cd/GAME.BIN#3@" +
             track3 + " image=cd/game.bin raw",
         "  cd/game.bin" + labelled, 1},
        {"a sheet in another folder names another file",
         pack("other-sheet.zip", {{"cd/game.bin", bin}, {"game.cue", sheet("game.bin", "00:02:00")}}),
         disc_found + "items=2:cd/game.bin:16 label=KV3DISC image=cd/game.bin raw", "  cd/game.bin" + labelled, 1},
        {"an image without the game's file", pack("no-file.zip", {{"disc.iso", disc({{"README.TXT", "readme"}})}}),
         "kind=0", "  disc.iso: a disc image labelled \"KV3DISC\", but it holds none of the game's files\n", 0},
        {"disc.iso holding no ISO 9660 but a zip of an installed copy",
         pack("not-iso.zip", {{"disc.iso", read(pack("i4.zip", {{"data/intro.dat", installed}}))}}), "kind=0", "", 0},
        {"an installed copy four archives down", nested(4, "four.zip"),
         "kind=1 game=kv3 version=1.2 score=3 items=0:inner.zip:16,0:inner.zip:16,0:inner.zip:16,0:inner.zip:16 "
         "inner=GAME/",
         "  into inner.zip\n  into inner.zip\n  into inner.zip\n  into inner.zip\n  an installed copy at GAME/\n", 1},
        {"five archives nested: the fifth is not opened", nested(5, "five.zip"), "kind=0",
         "  into inner.zip\n  into inner.zip\n  into inner.zip\n  into inner.zip\n", 0},
        {"a folder whose name only ends like the probe's",
         pack("mydata.zip", {{"game/mydata/intro.dat", installed}}), "kind=0", "", 0},
        {"an installed copy of score 3 after a disc of score 4",
         pack("three-four.zip", {{"disc.iso", disc({{"DISC.ID", game_file("2.0", 4)}})},
                                 {"GAME/DATA/INTRO.DAT", installed}}),
         "kind=1 game=kv3 version=1.2 score=3 inner=GAME/",
         "  disc.iso" + labelled + "  an installed copy at GAME/\n", 2},
        {"the marker SETUP.EXE picked", copy_folder + "/SETUP.EXE", "kind=1 game=kv3 version=1.2 score=3 direct", "",
         1, copy_folder},
        {"a refused file of an installed copy beside a disc's files", refused_folder, "kind=0",
         "  data/intro.dat: not a Korvath 3 file\n", 1},
        {"a disc's folder", disc_folder, disc_found + "direct", "", 1},
        {"a sheet on disk", sheet_folder + "/game.cue",
         disc_found + "direct audio=game.bin#2@" + track2 + ",game.bin#3@" + track3, "", 1},
        {"a disc file over its probe's largest size", large_disc + "/large.iso", "kind=0", "", 0},
        {"an archive member over its probe's largest size",
         pack("large.zip", {{"data/intro.dat", installed + std::string(100000, ' ')}}), "kind=0",
         "  data/intro.dat: it is too large\n", 1},
        {"a disc's files of score 0", zero_disc + "/zero.iso", "kind=0", "", 1},
        {"a text file", text_file, "kind=0", "  not an archive this reads: Unrecognized archive format\n", 0},
        {"a path that is not there", path("missing.zip"), "kind=0", "", 0},
    };
    // The counter is reset before each case so that the expected calls count only that scan's hook
    // calls.
    for (const Case& c : cases) {
        *calls = 0;
        const orvex::Found found = scan(c.picked);
        EXPECT_EQ(test_support::fields(found), c.fields) << c.what;
        EXPECT_EQ(found.report, c.report) << c.what;
        // `where` defaults to the picked path. Only the case that picks SETUP.EXE expects its
        // folder instead.
        EXPECT_EQ(found.where, c.where.empty() ? c.picked : c.where) << c.what;
        EXPECT_EQ(*calls, c.calls) << c.what;
        // Each answer also passes the shared soundness checks, whatever its kind.
        test_support::expect_sound_answer(found, c.what);
    }
}

} // namespace
