// The disc image reader on images that real tools make, in every layout it
// reads, and on the sources its edge cases describe.
#include "orvex/finder/disc_image.h"

#include "tests/orvex/finder/disc_test_support.h"
#include "tests/support/folder_fixture.h"
#include "tests/support/raw_sectors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::file_bytes;
using test_support::IsoImage;
using test_support::iso_parent;
using test_support::iso_self;
using test_support::outcome;

// Fixture over a scratch folder (path, write and read come from FolderTest) that turns both an
// image and a listing into name-to-bytes maps. Each check then compares a whole tree at once, and
// a missing, extra or misread file shows up as a map difference.
class DiscImage : public test_support::FolderTest {
protected:
    // The files xorriso extracts from an image's ISO 9660 tree (Rock Ridge
    // and Joliet left unread, as this reader leaves them), by name.
    std::map<std::string, std::string> extracted(const std::string& image, const std::string& into)
    {
        // "stdio:" lets xorriso take an image anywhere, under /dev/shm too.
        test_support::run_tool({"xorriso", "-read_fs", "ecma119", "-indev", "stdio:" + image, "-osirrox", "on",
                                "-extract", "/", path(into)},
                               root_.string());
        // Keys are paths relative to `into`, such as dir/sub/c.txt, which is the form the reader's
        // DiscFile names take in the comparison inside the layout loop.
        return files_under(path(into));
    }

    // Every listed file by name with what read_file gives of it.
    static std::map<std::string, std::string> read_all(orvex::DiscImage& image)
    {
        std::map<std::string, std::string> files;
        for (const orvex::DiscFile& file : image.files) {
            // emplace reports false for a name already in the map, so a listing that names a file
            // twice fails here instead of collapsing into one entry. A failed read lands in the
            // map as "(unread)" and shows up in the later comparison.
            EXPECT_TRUE(files.emplace(file.name, file_bytes(image, file)).second) << "twice: " << file.name;
        }
        return files;
    }
};

// Builds one tree and masters it with xorriso twice, plain and with Joliet and Rock Ridge. Each
// image is opened in six layouts, and every file must match xorriso's own extraction, read whole
// and in pieces. The tree opened as a folder closes the test.
TEST_F(DiscImage, EveryFileOfAnXorrisoImageReadsAsXorrisoExtractsIt)
{
    // Sizes sit on sector edges: an empty file, exactly one 2048-byte sector, 4097 bytes (one past
    // two sectors), 200000 bytes over many sectors, and a file seven folders deep.
    const std::map<std::string, std::string> tree = {
        {"a.txt", "alpha\n"},
        {"README", "no extension\n"},
        {"empty.dat", ""},
        {"sector.bin", test_support::pattern_bytes(2048, 2)},
        {"dir/b.bin", test_support::pattern_bytes(200000, 3)},
        {"dir/sub/c.txt", "gamma"},
        {"Data/longer_name_here.dat", test_support::pattern_bytes(4097, 4)},
        {"d1/d2/d3/d4/d5/d6/d7/deep.txt", "deep"},
    };
    for (const auto& [name, bytes] : tree) {
        write("tree/" + name, bytes);
    }
    // The data track behind a sheet starts two seconds (150 frames) into its
    // file; the pregap holds bytes that are no disc's.
    const std::string sheet_lines = "  TRACK 01 %MODE%\n    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n"
                                    "  TRACK 02 AUDIO\n    INDEX 01 20:00:00\n";
    // With an empty mode, `name` is the source and holds the wrapped image. Otherwise the wrapped
    // image goes to name + ".bin" and `name` is a cue sheet pointing at it. The last three fields
    // are what the reader must report.
    struct Layout {
        std::string name;
        std::string mode;  // for a sheet
        std::function<std::string(const std::string&)> wrap;
        std::string description;
        long long base_offset;
        int data_offset;
    };
    // raw_sectors with 1 or 2 puts the data at byte 16 or 24 of each 2352-byte sector. The sheet
    // layouts put 150 filler sectors first, so the base offset is 150 × 2352 = 352800 for raw data
    // and 150 × 2048 = 307200 for cooked data. Only the cooked layouts describe as an ISO image.
    const std::vector<Layout> layouts = {
        {"disc.iso", "", [](const std::string& iso) { return iso; }, "ISO image", 0, 0},
        {"disc.bin", "", [](const std::string& iso) { return kv3test::raw_sectors(iso, 1); },
         "raw image (2352-byte sectors)", 0, 16},
        {"disc.img", "", [](const std::string& iso) { return kv3test::raw_sectors(iso, 2); },
         "raw image (2352-byte sectors)", 0, 24},
        {"mode1.cue", "MODE1/2352",
         [](const std::string& iso) { return std::string(150 * 2352, '\x5a') + kv3test::raw_sectors(iso, 1); },
         "raw image (2352-byte sectors)", 150 * 2352, 16},
        {"mode2.cue", "MODE2/2352",
         [](const std::string& iso) { return std::string(150 * 2352, '\x5a') + kv3test::raw_sectors(iso, 2); },
         "raw image (2352-byte sectors)", 150 * 2352, 24},
        {"cooked.cue", "MODE1/2048", [](const std::string& iso) { return std::string(150 * 2048, '\x5a') + iso; },
         "ISO image", 150 * 2048, 0},
    };
    // The second pass adds Joliet and Rock Ridge trees. Extraction reads only the ISO 9660 tree,
    // and the expected map is rebuilt each pass; the reader's listing must still match it.
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"-J", "-R"}}) {
        std::vector<std::string> make = {"xorriso", "-as", "mkisofs", "-quiet"};
        make.insert(make.end(), options.begin(), options.end());
        make.insert(make.end(), {"-o", path("made.iso"), "."});
        // Runs inside tree/ with "." as the input, so the image's root holds the tree's contents
        // and names carry no tree/ prefix.
        test_support::run_tool(make, path("tree"));
        const std::string iso = read(path("made.iso"));
        // Cleared first so that the second pass's extraction is not merged with the first pass's
        // files.
        fs::remove_all(path("out"));
        const std::map<std::string, std::string> expected = extracted(path("made.iso"), "out");
        // Guards the comparison: if xorriso extracted fewer files, matching them would prove less
        // than the whole tree.
        ASSERT_EQ(expected.size(), tree.size());
        for (const Layout& layout : layouts) {
            SCOPED_TRACE(layout.name + (options.empty() ? " (plain)" : " (-J -R)"));
            std::string source = path(layout.name);
            if (layout.mode.empty()) {
                write(layout.name, layout.wrap(iso));
            } else {
                const std::string bin = layout.name + ".bin";
                write(bin, layout.wrap(iso));
                std::string lines = sheet_lines;
                // 6 is the length of "%MODE%", the placeholder in sheet_lines.
                lines.replace(lines.find("%MODE%"), 6, layout.mode);
                // The FILE line names the data file by its bare name, which the reader has to find
                // beside the sheet.
                write(layout.name, "FILE \"" + bin + "\" BINARY\n" + lines);
            }
            orvex::DiscImage image;
            // Seeded so that a successful open can be seen to leave the error text untouched.
            std::string error = "kept";
            ASSERT_TRUE(orvex::open_source(image, source, error)) << error;
            EXPECT_EQ(error, "kept");
            EXPECT_EQ(orvex::describe_source(image), layout.description);
            EXPECT_EQ(image.base_offset, layout.base_offset);
            EXPECT_EQ(image.data_offset, static_cast<std::uint32_t>(layout.data_offset));
            // path holds the sheet only for the cue layouts; for a plain image file it stays
            // empty. folder is empty for any image.
            EXPECT_EQ(image.path, layout.mode.empty() ? "" : source);
            EXPECT_EQ(image.folder, "");
            EXPECT_EQ(read_all(image), expected);
            // Pieces that start and end inside sectors, across their bounds.
            const orvex::DiscFile* big = image.find("dir/b.bin");
            ASSERT_NE(big, nullptr);
            std::string piece(3000, '\0');
            // Bytes 1000 to 3999 cross the sector boundary at 2048. In the raw layouts the read
            // must therefore skip one sector's trailer and the next sector's header in between.
            ASSERT_TRUE(image.read_file(*big, 1000, 3000, piece.data()));
            EXPECT_EQ(piece, tree.at("dir/b.bin").substr(1000, 3000));
            // Offset 199999 is the file's last byte (size 200000), which checks the end of the
            // final, partly filled sector.
            ASSERT_TRUE(image.read_file(*big, 199999, 1, piece.data()));
            EXPECT_EQ(piece[0], tree.at("dir/b.bin").back());
        }
    }

    // The tree itself, as a folder.
    orvex::DiscImage folder;
    std::string error;
    // A folder has no ISO step: its files read back exactly as written, names included, so the
    // comparison is against tree itself.
    ASSERT_TRUE(orvex::open_source(folder, path("tree"), error));
    EXPECT_EQ(orvex::describe_source(folder), "folder");
    EXPECT_EQ(folder.folder, path("tree"));
    EXPECT_EQ(read_all(folder), tree);
}

// Each case builds its files in a fresh case/ folder and compares outcome's one-line summary:
// either the description, offsets and listing, or the exact error text.
TEST_F(DiscImage, SourcesOpenAsTheirKindAndLayoutSay)
{
    const std::string small = test_support::small_disc().bytes();
    // The names in small_disc's walk order: the root's files first, then DATA's.
    const std::string listed = ": SETUP.EXE README DATA/MAP.DAT";
    const std::string raw = "raw image (2352-byte sectors)";
    const std::string no_iso = ": no ISO 9660 file system (not a data disc image?)";
    // 150 raw sectors of zeros, the two seconds that INDEX 01 00:02:00 skips. 150 × 2352 = 352800,
    // the base offset expected below.
    const std::string pregap(150 * 2352, '\0');
    const auto sheet = [](const std::string& tracks) { return "FILE \"game.bin\" BINARY\n" + tracks; };
    struct Case {
        std::string what;
        std::function<void()> make;  // in "case/"
        std::string source;          // in "case/"
        std::string expected;        // "%" stands for the path of "case/"
    };
    const std::vector<Case> cases = {
        {"an empty folder", [&] { fs::create_directories(path("case/empty")); }, "empty", "folder at 0+0:"},
        {"a cooked image", [&] { write("case/game.iso", small); }, "game.iso", "ISO image at 0+0" + listed},
        {"raw Mode 2: data at 24", [&] { write("case/game.bin", kv3test::raw_sectors(small, 2)); }, "game.bin",
         raw + " at 0+24" + listed},
        {"raw Mode 1: data at 16", [&] { write("case/game.bin", kv3test::raw_sectors(small, 1)); }, "game.bin",
         raw + " at 0+16" + listed},
        {"a sheet named in capitals with its mode in small letters, INDEX 01 at frame 150",
         [&] {
             write("case/game.bin", pregap + kv3test::raw_sectors(small, 1));
             write("case/GAME.CUE", sheet("TRACK 01 mode1/2352\nINDEX 01 00:02:00\n"));
         },
         "GAME.CUE", raw + " at 352800+16" + listed},
        {"a sheet of audio tracks only",
         [&] { write("case/audio.cue", sheet("TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 audio\nINDEX 01 1:00:00\n")); },
         "audio.cue", "%audio.cue: no data track"},
        {"a data track of a mode not read",
         [&] { write("case/odd.cue", sheet("TRACK 01 mode2/2336\nINDEX 01 00:00:00\n")); }, "odd.cue",
         "%odd.cue: data track MODE2/2336 (MODE1/2352, MODE2/2352 or MODE1/2048 read)"},
        {"a sheet that does not read", [&] { write("case/bad.cue", sheet("TRACK 01 MODE1/2352\n")); }, "bad.cue",
         "track 1 has no INDEX 01 or FILE"},
        {"a sheet whose data file is missing",
         [&] { write("case/lost.cue", sheet("TRACK 01 MODE1/2352\nINDEX 01 00:00:00\n")); }, "lost.cue",
         "cannot open %game.bin"},
        {"a file of 15 bytes that look like a sync pattern",
         [&] { write("case/short.bin", std::string("\0\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\0\0\0\x02", 15)); },
         "short.bin", "%short.bin" + no_iso},
        {"a boot record at sector 16 and the primary descriptor at 17",
         [&] {
             // Sector 16 becomes a boot record (type byte 0) and the real primary descriptor moves
             // to 17. The expected outcome is that no file system is found.
             std::string image = small;
             image.replace(17 * 2048, 2048, image.substr(16 * 2048, 2048));
             image[16 * 2048] = 0;
             write("case/boot.iso", image);
         },
         "boot.iso", "%boot.iso" + no_iso},
        {"a text file", [&] { write("case/notes.iso", "not a disc\n"); }, "notes.iso", "%notes.iso" + no_iso},
        {"a path that is not there", [] {}, "missing.iso", "cannot open %missing.iso"},
        {"a length byte of 0 in the middle of a sector: the records go on in the next",
         [&] {
             IsoImage disc = test_support::small_disc();
             // The root is declared 4096 bytes long, two sectors. Sector 18 ends after SETUP.EXE
             // and its zero padding, README and DATA start sector 19, and DATA's own directory
             // moves to 20.
             disc.descriptor(18, 4096);
             disc.directory(18, {iso_self(18, 4096), iso_parent(18, 4096), {"SETUP.EXE;1", 30, 5000}});
             disc.directory(19, {{"README.;1", 33, 7}, {"DATA", 20, 2048, true}});
             disc.directory(20, {iso_self(20, 2048), iso_parent(18, 4096), {"MAP.DAT;1", 34, 3}});
             ASSERT_TRUE(disc.write(path("case/gap.iso")));
         },
         "gap.iso", "ISO image at 0+0" + listed},
        {"eight levels of directories below the root",
         [&] { ASSERT_TRUE(test_support::nested_disc(8).write(path("case/deep.iso"))); }, "deep.iso",
         "ISO image at 0+0: L1/L2/L3/L4/L5/L6/L7/L8/DEEP.TXT"},
        {"identifiers with other versions, no version, and a name of dots",
         [&] {
             IsoImage disc;
             disc.descriptor(18, 2048);
             // All five files point at sector 30 with one byte. A.TXT;2 and D;1;2 lose everything
             // from the first ';', B.TXT stays, and C..;1 keeps one dot. ;1 lists as an empty
             // name, hence the two spaces in the expected text.
             disc.directory(18, {iso_self(18, 2048), iso_parent(18, 2048), {"A.TXT;2", 30, 1}, {"B.TXT", 30, 1},
                                 {"C..;1", 30, 1}, {";1", 30, 1}, {"D;1;2", 30, 1}});
             ASSERT_TRUE(disc.write(path("case/names.iso"), 31 * 2048));
         },
         "names.iso", "ISO image at 0+0: A.TXT B.TXT C.  D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(path("case"));
        fs::create_directories(path("case"));
        c.make();
        std::string expected = c.expected;
        // Replaces every %, not only the first; `at` is assigned in the condition before each use.
        for (std::size_t at; (at = expected.find('%')) != std::string::npos;) {
            expected.replace(at, 1, path("case/"));
        }
        EXPECT_EQ(outcome(path("case/" + c.source)), expected);
    }
}

// find matches the whole listed path, with letters in any case, and nothing else.
TEST_F(DiscImage, FindTakesWholeNamesInAnyCase)
{
    ASSERT_TRUE(test_support::small_disc().write(path("game.iso")));
    orvex::DiscImage image;
    std::string error;
    ASSERT_TRUE(orvex::open_source(image, path("game.iso"), error)) << error;
    struct Case {
        std::string name;
        std::string found;
    };
    // MAP.DAT without its folder, the folder DATA itself, the version suffix ;1 and the trailing
    // dot that the listing drops all find nothing, as does the empty name.
    const Case cases[] = {
        {"setup.exe", "SETUP.EXE"}, {"SeTuP.ExE", "SETUP.EXE"}, {"data/map.dat", "DATA/MAP.DAT"},
        {"MAP.DAT", ""},            {"DATA", ""},               {"setup.exe;1", ""},
        {"readme.", ""},            {"", ""},
    };
    for (const Case& c : cases) {
        const orvex::DiscFile* file = image.find(c.name);
        EXPECT_EQ(file != nullptr ? file->name : "", c.found) << c.name;
    }
    const orvex::DiscFile* setup = image.find("setup.exe");
    ASSERT_NE(setup, nullptr);
    // Size and first sector come straight from SETUP.EXE's record in small_disc: 5000 bytes at
    // sector 30.
    EXPECT_EQ(setup->size, 5000u);
    EXPECT_EQ(setup->first_sector, 30u);
    EXPECT_EQ(file_bytes(image, *setup), test_support::setup_bytes());
}

// The same range rules hold for a disc image and for a folder source.
TEST_F(DiscImage, ReadFileTakesOnlyRangesWithinTheFile)
{
    ASSERT_TRUE(test_support::small_disc().write(path("disc/game.iso")));
    write("folder/SETUP.EXE", test_support::setup_bytes());
    for (const std::string source : {"disc/game.iso", "folder"}) {
        SCOPED_TRACE(source);
        orvex::DiscImage image;
        std::string error;
        ASSERT_TRUE(orvex::open_source(image, path(source), error)) << error;
        const orvex::DiscFile* setup = image.find("setup.exe");
        ASSERT_NE(setup, nullptr);
        struct Case {
            std::uint64_t offset;
            std::uint64_t count;
            bool read;
        };
        // A range is taken only when offset + count ≤ 5000: a zero count at 5000 reads, but at
        // 5001 it does not. {2047, 2} straddles the first sector boundary.
        const Case cases[] = {
            {0, 5000, true},  {4999, 1, true},  {5000, 0, true},  {2047, 2, true},
            {0, 5001, false}, {4999, 2, false}, {5001, 0, false}, {5000, 1, false},
        };
        for (const Case& c : cases) {
            std::string bytes(c.count, '\0');
            const bool read = image.read_file(*setup, c.offset, c.count, bytes.data());
            EXPECT_EQ(read, c.read) << c.offset << " + " << c.count;
            // A refused range leaves nothing to compare.
            if (read) {
                EXPECT_EQ(bytes, test_support::setup_bytes().substr(c.offset, c.count));
            }
        }
    }
}

// The writer's images are what a mastering tool's reader takes for ISO 9660,
// so that the readers are tested on discs, not on the writer's own idea of
// one.
TEST_F(DiscImage, TheWritersImagesReadAsIso9660ElsewhereToo)
{
    ASSERT_TRUE(test_support::small_disc().write(path("game.iso")));
    const std::map<std::string, std::string> expected = {
        {"SETUP.EXE", test_support::setup_bytes()}, {"README", "readme\n"}, {"DATA/MAP.DAT", "map"}};
    // xorriso lists README without its dot and version, and DATA/MAP.DAT by its folder: the same
    // names this reader gives in `listed` above.
    EXPECT_EQ(extracted(path("game.iso"), "out"), expected);
}

} // namespace
