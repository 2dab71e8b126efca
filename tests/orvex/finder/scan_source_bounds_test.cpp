// The source scan on archives made to swell what it keeps: thousands of CUE
// sheets that would each be kept to the archive's end (their FILE name
// copied into every track, their tracks copied into the image they name),
// and thousands of members whose long names would each add a report line.
// The heap stays under 64 MiB above where it stood, the report keeps its
// bounds, and what fits is still found.
#include "orvex/finder/scan_source.h"

#include "tests/orvex/finder/heap_use.h"
#include "tests/orvex/finder/scan_test_support.h"
#include "tests/support/raw_sectors.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using test_support::game_file;

constexpr std::size_t kMostHeapBytes = 64u << 20;

// The report's lines, without their two spaces and line feeds.
std::vector<std::string> lines_of(const std::string& report)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < report.size();) {
        const std::size_t end = report.find('\n', at);
        lines.push_back(report.substr(at + 2, end - at - 2));
        at = end + 1;
    }
    return lines;
}

class ScanSourceBounds : public test_support::ScanTest {
protected:
    // Scans `archive`, sampling the heap at each progress call and once
    // with the answer in hand; prints the most it grew.
    orvex::Found scan_measured(const std::string& archive, const std::string& what, std::size_t& most)
    {
        test_support::HeapPeak peak;
        const orvex::Found found = scan(archive, [&](double, const std::string&) {
            peak.sample();
            return true;
        });
        peak.sample();
        most = peak.most_bytes();
        std::printf("%s: the heap grew by at most %.1f MiB\n", what.c_str(), static_cast<double>(most) / (1 << 20));
        test_support::expect_sound_answer(found, what);
        return found;
    }

    // A tar.xz that Python's tarfile writes: `script` adds the members
    // through add(name, bytes) and may read sys.argv[2:], the `args`.
    std::string python_tar_xz(const std::string& name, const std::string& script,
                              const std::vector<std::string>& args = {})
    {
        std::vector<std::string> argv = {"python3", "-c",
                                         "import io, sys, tarfile\n"
                                         "with tarfile.open(sys.argv[1], 'w:xz', format=tarfile.PAX_FORMAT,"
                                         " preset=0) as t:\n"
                                         "    def add(name, data):\n"
                                         "        info = tarfile.TarInfo(name); info.size = len(data)\n"
                                         "        t.addfile(info, io.BytesIO(data))\n"
                                         "    exec(sys.argv[2])\n",
                                         path(name), script};
        argv.insert(argv.end(), args.begin(), args.end());
        test_support::run_tool(argv, path(""));
        return path(name);
    }
};

// Before the bound, the first case kept 2,000 × 99 copies of a 4 KiB name
// (about 0.8 GB) and the second gave the image 2,000 × 98 tracks of a
// 3 KiB name (about 0.6 GB, and once more in the answer).
TEST_F(ScanSourceBounds, CueSheetsPastWhatAScanKeepsAreLeftOutWithOneLine)
{
    write("game.bin", kv3test::raw_sectors(disc({{"DISC.ID", game_file("2.0", 5)}}), 1));
    const std::string sheet = "FILE \"game.bin\" BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\n"
                              " TRACK 02 AUDIO\n  INDEX 01 00:02:00\n TRACK 03 AUDIO\n  INDEX 01 00:04:00\n";
    struct Case {
        std::string what;
        // The members' folder in the archive, and the FILE of the 2,000
        // sheets after the game's own.
        std::string folder;
        std::string file;
        // Whether the sheets name the image, and give it tracks until the
        // bound of those is reached too.
        bool give_tracks;
    };
    const std::vector<Case> cases = {
        {"sheets whose 99 tracks share a 4096-byte FILE name", "", std::string(4096, 'x'), false},
        {"sheets in a long folder giving the image 99 audio tracks each", std::string(3000, 'd') + "/", "game.bin",
         true},
    };
    const std::string bound = "; a scan keeps no more than 256 CUE sheets, 4096 tracks and 4 MiB of them";
    for (const Case& c : cases) {
        const std::string archive = python_tar_xz(
            "sheets" + std::to_string(&c - cases.data()) + ".tar.xz",
            "folder, file = sys.argv[3], sys.argv[4]\n"
            "add(folder + 'game.bin', open(sys.argv[5], 'rb').read())\n"
            "add(folder + 'game.cue', sys.argv[6].encode())\n"
            "bad = 'FILE \"' + file + '\" BINARY\\n'"
            " + ''.join(' TRACK %02d AUDIO\\n  INDEX 01 00:00:00\\n' % (i + 1) for i in range(99))\n"
            "for i in range(2000):\n"
            "    add(folder + 's%04d.cue' % i, bad.encode())\n",
            {c.folder, c.file, path("game.bin"), sheet});
        std::size_t most = 0;
        orvex::Found found = scan_measured(archive, c.what, most);
        EXPECT_LT(most, kMostHeapBytes) << c.what;

        // The game's own sheet came first and still gives the image its
        // tracks; the others give some more, or none when they do not name
        // the image.
        const std::size_t given = found.audio_files.size();
        EXPECT_TRUE(c.give_tracks ? given > 2 && given <= 4096 : given == 2) << c.what << ": " << given;
        found.audio_files.resize(2);
        found.audio_tracks.resize(2);
        found.audio_offsets.resize(2);
        const std::string image = c.folder + "game.bin";
        EXPECT_EQ(test_support::fields(found), "kind=2 game=kv3 version=2.0 score=5 items=2:" + image +
                                                   ":16 label=KV3DISC audio=" + image + "#2@352800," + image +
                                                   "#3@705600 image=" + image + " raw")
            << c.what;

        // A line tells of the image, one of the sheets left out, and one of
        // the tracks not given.
        const std::vector<std::string> lines = lines_of(found.report);
        if (lines.size() != (c.give_tracks ? 3u : 2u)) {
            ADD_FAILURE() << c.what << ":\n" << found.report;
            continue;
        }
        EXPECT_TRUE(lines[0].ends_with("game.bin: a disc image labelled \"KV3DISC\"")) << c.what << ": " << lines[0];
        EXPECT_TRUE(lines[1].ends_with(".cue: left out with every CUE sheet after it" + bound))
            << c.what << ": " << lines[1];
        if (c.give_tracks) {
            EXPECT_TRUE(lines[2].ends_with("/game.bin: audio tracks of its CUE sheets left out" + bound))
                << c.what << ": " << lines[2];
        }
    }
}

// Before the bound, each of the 1,000 refusals was a line of its own with
// the whole 1,400-byte name.
TEST_F(ScanSourceBounds, TheReportKeepsItsLinesAndTheirLengthsBounded)
{
    // Names of 'é' (two bytes each), so that a cut at a byte could split one.
    const std::string archive = python_tar_xz("names.tar.xz",
                                              "for i in range(1000):\n"
                                              "    add('\\u00e9' * 200 + '%04d/' % i + 'y' * 600 + '/data/intro.dat',"
                                              " b'an old save')\n"
                                              "add('game/data/intro.dat', sys.argv[3].encode())\n",
                                              {game_file("1.0", 2)});
    std::size_t most = 0;
    const orvex::Found found = scan_measured(archive, "1,000 refused files with long names", most);
    EXPECT_LT(most, kMostHeapBytes);
    // The find past the last line shown is still the answer.
    EXPECT_EQ(test_support::fields(found), "kind=1 game=kv3 version=1.0 score=2 inner=game/");

    const std::vector<std::string> lines = lines_of(found.report);
    ASSERT_EQ(lines.size(), 201u);
    EXPECT_EQ(lines.back(), "more lines are left out");
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        EXPECT_LE(line.size(), 300u) << i;
        // The head of the name, "...", and the name's end with the reason.
        EXPECT_TRUE(line.starts_with("\xc3\xa9\xc3\xa9")) << i << ": " << line;
        EXPECT_NE(line.find("..."), std::string::npos) << i << ": " << line;
        EXPECT_TRUE(line.ends_with("yyy/data/intro.dat: not a Korvath 3 file")) << i << ": " << line;
        // Only whole characters: each é keeps both its bytes.
        for (std::size_t at = 0; at < line.size(); ++at) {
            if (line[at] == '\xc3') {
                EXPECT_EQ(line.substr(at, 2), "\xc3\xa9") << i << ": " << line;
            } else if (line[at] == '\xa9') {
                EXPECT_TRUE(at > 0 && line[at - 1] == '\xc3') << i << ": " << line;
            }
        }
    }
}

} // namespace
