// The source scan on what a player's files must not be able to do to it:
// archives whose entries aim outside, a truncated zip, a FIFO named like a
// disc image, a sheet whose track starts before the disc, and names and
// labels that would forge a line of the report. The scan writes nothing:
// the test's folder stays as it was and no temporary file is made.
#include "orvex/finder/scan_source.h"

#include "orvex/archive/archive_reader.h"

#include "tests/orvex/finder/disc_test_support.h"
#include "tests/orvex/finder/scan_test_support.h"
#include "tests/support/env_var.h"
#include "tests/support/hostile_archive.h"
#include "tests/support/raw_sectors.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using test_support::Files;
using test_support::game_file;

class ScanSourceHostile : public test_support::ScanTest {
protected:
    // Scans `picked` with TMPDIR at an empty folder, and checks that
    // nothing in the test's folder changed and no temporary file was made.
    orvex::Found scan_untouched(const std::string& picked, const std::string& what)
    {
        const std::string tmp = path("tmp");
        fs::create_directories(tmp);
        const std::map<std::string, std::string> before = files_under(path(""));
        orvex::Found found;
        {
            const kv3test::EnvVar tmpdir("TMPDIR", tmp);
            found = scan(picked);
        }
        EXPECT_TRUE(fs::is_empty(tmp)) << what;
        EXPECT_TRUE(files_under(path("")) == before) << what;
        test_support::expect_sound_answer(found, what);
        return found;
    }
};

TEST_F(ScanSourceHostile, ArchivesAimingOutsideAreOnlyRead)
{
    const std::string aim = path("aim");
    fs::create_directories(aim);
    std::vector<std::pair<kv3test::Hostile, fs::path>> archives;
    for (const kv3test::Hostile kind : kv3test::hostile_kinds()) {
        const std::string name = "hostile" + std::to_string(archives.size());
        archives.push_back({kind, path(name + ".tar")});
        if (kind != kv3test::Hostile::hard_link) {
            archives.push_back({kind, path(name + ".zip")});
        }
    }
    ASSERT_TRUE(kv3test::make_hostile_archives(archives, aim));
    for (const auto& [kind, archive] : archives) {
        const orvex::Found found = scan_untouched(archive.string(), archive.string());
        EXPECT_EQ(test_support::fields(found), "kind=0") << archive;
        EXPECT_EQ(found.report, "") << archive;
        EXPECT_EQ(*calls, 0) << archive;
    }
    EXPECT_TRUE(fs::is_empty(aim));
    EXPECT_FALSE(fs::exists(path("../escaped.txt")));
}

// A tar.xz is passed over by reading (so that a cancel is heard), and the
// reader still tells the damage next() meets, in the same words: only the
// byte counts in them may differ, as less is left to skip. A zip is seeked
// past as before.
TEST_F(ScanSourceHostile, ATruncatedArchiveEndsWithTheReadersError)
{
    const auto words = [](std::string text) {
        std::erase_if(text, [](char c) { return c >= '0' && c <= '9'; });
        return text;
    };
    const std::string noise = test_support::pattern_bytes(300000, 3);
    for (const std::string kind : {".zip", ".tar.xz"}) {
        const std::string whole =
            read(pack("whole" + kind, {{"noise.dat", noise}, {"GAME/DATA/INTRO.DAT", game_file("1.0", 1)}}));
        write("cut" + kind, whole.substr(0, whole.size() / 2));

        // What the archive reader says when it goes through the same members.
        orvex::ArchiveReader reader;
        ASSERT_TRUE(reader.open_file(path("cut" + kind))) << reader.error;
        orvex::ArchiveReader::Entry entry;
        while (reader.next(entry)) {
        }
        ASSERT_FALSE(reader.error.empty()) << kind;

        const orvex::Found found = scan_untouched(path("cut" + kind), "a truncated " + kind);
        EXPECT_EQ(test_support::fields(found), "kind=0") << kind;
        if (kind == ".zip") {
            EXPECT_EQ(found.report, "  " + reader.error + "\n");
        } else {
            EXPECT_EQ(words(found.report), words("  " + reader.error + "\n")) << kind;
        }
        EXPECT_EQ(*calls, 0) << kind;
    }
}

TEST_F(ScanSourceHostile, AFifoIsNeverWaitedOn)
{
    fs::create_directories(path("fifo"));
    for (const std::string name : {"game.iso", "game.cue", "game.bin", "game.zip", "setup.exe"}) {
        const std::string fifo = path("fifo/" + name);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0) << fifo;
        // In a child that a stuck scan cannot outlive: no writer ever comes.
        const int code = test_support::run_in_child([&] {
            ::alarm(20);
            const orvex::Found found = scan(fifo);
            return test_support::fields(found) == "kind=0" && found.report.empty() && found.where == fifo ? 0 : 1;
        });
        EXPECT_EQ(code, 0) << name;
    }
}

TEST_F(ScanSourceHostile, ATrackBeforeTheDiscStartsAtTheFilesFirstByte)
{
    const std::string bin = kv3test::raw_sectors(disc({{"DISC.ID", game_file("2.0", 5)}}), 1);
    const std::string sheet = "FILE \"game.bin\" BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\n"
                              " TRACK 02 AUDIO\n  INDEX 01 -1:00:00\n TRACK 03 AUDIO\n  INDEX 01 00:04:00\n";
    const orvex::Found found = scan_untouched(pack("sheet.zip", {{"game.bin", bin}, {"game.cue", sheet}}), "a zip");
    EXPECT_EQ(test_support::fields(found),
              "kind=2 game=kv3 version=2.0 score=5 items=2:game.bin:16 label=KV3DISC "
              "audio=game.bin#2@0,game.bin#3@705600 image=game.bin raw");

    // parse_cue refuses such a sheet on disk, and it is no archive either.
    const std::string folder = stage({{"game.bin", bin}, {"game.cue", sheet}});
    const orvex::Found on_disk = scan_untouched(folder + "/game.cue", "on disk");
    EXPECT_EQ(test_support::fields(on_disk), "kind=0");
    EXPECT_EQ(on_disk.report.rfind("  not an archive this reads: ", 0), 0u) << on_disk.report;
}

TEST_F(ScanSourceHostile, NamesAndLabelsHoldingLineFeedsStayOneLine)
{
    const std::string forged = "evil\n  an installed copy at the top\r\x7f";
    test_support::IsoImage labelled;
    labelled.descriptor(18, 2048, "KV3\nDISC");
    labelled.directory(18, {test_support::iso_self(18, 2048), test_support::iso_parent(18, 2048),
                            {"DISC.ID;1", 20, 10}});
    labelled.put_sector(20, game_file("2.0", 7));
    const std::string names = pack("names.tar.xz", {{forged + "/data/intro.dat", "an old save"},
                                                 {forged + "/copy/data/intro.dat", game_file("1.0", 1)},
                                                 {forged + ".iso", labelled.bytes()}});
    const orvex::Found found = scan_untouched(names, "names.tar.xz");
    const std::string shown = "evil?  an installed copy at the top??";
    EXPECT_EQ(found.report, "  " + shown + "/data/intro.dat: not a Korvath 3 file\n"
                            "  an installed copy at " + shown + "/copy/\n"
                            "  " + shown + ".iso: a disc image labelled \"KV3?DISC\"\n");
    // The answer keeps the names and the label as they are.
    EXPECT_EQ(test_support::fields(found), "kind=2 game=kv3 version=2.0 score=7 items=1:" + forged +
                                               ".iso:0 label=KV3\nDISC image=" + forged + ".iso offset=0");
}

} // namespace
