// The disc image reader on sources made to hurt it: directory trees that
// never end or fan out, records and extents that lie, FIFOs in place of
// files, and offsets that wrap; and folders with links, depth and files it
// may not read.
#include "orvex/finder/disc_image.h"

#include "tests/orvex/finder/disc_test_support.h"
#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::IsoImage;
using test_support::IsoRecord;
using test_support::iso_parent;
using test_support::iso_self;

// The tests below build hostile images and folders with `path()` and `write()`, which are not
// declared in this file; every case reuses one file name such as `hostile.iso`, so each case
// writes its image over the last.
class HostileDisc : public test_support::FolderTest {};

// open_source's message, or how many files it listed: a hostile listing may
// be far too long to show.
std::string failure(const std::string& source)
{
    orvex::DiscImage image;
    std::string error;
    // A source that opens is reported by its file count alone, so an `EXPECT_EQ` against an error
    // message fails with a short difference rather than a listing of hundreds of thousands of
    // names.
    if (orvex::open_source(image, source, error)) {
        return "opened with " + std::to_string(image.files.size()) + " files";
    }
    return error;
}

// A directory at `extent` holding its dot records and `records`.
std::uint32_t directory(IsoImage& disc, std::uint32_t extent, std::uint32_t parent, std::vector<IsoRecord> records)
{
    // The self and parent records go first, as a directory's first two records, each claiming one
    // 2048-byte sector. The result of `disc.directory` is the directory's byte length: the
    // nine-level case checks it is 2048, and the 100,001-file case hands it to the descriptor as
    // the root's length.
    records.insert(records.begin(), {iso_self(extent, 2048), iso_parent(parent, 2048)});
    return disc.directory(extent, records);
}

// Every case must fail with the one message "<image>: a damaged directory", whatever the damage,
// and must do so quickly.
TEST_F(HostileDisc, DamagedDirectoriesFailAtOnce)
{
    struct Case {
        std::string what;
        std::function<IsoImage()> make;
        std::uint64_t size = 0;  // the image file's size, when larger than its sectors
    };
    const std::vector<Case> cases = {
        {"a directory that holds its grandparent",
         [] {
             IsoImage disc;
             disc.descriptor(18, 2048);
             // The root at 18 holds A at 19, A holds B at 20, and B's UP points back to 18. A walk
             // that follows extents without remembering them would loop A, B, UP forever.
             directory(disc, 18, 18, {{"A", 19, 2048, true}});
             directory(disc, 19, 18, {{"B", 20, 2048, true}});
             directory(disc, 20, 19, {{"UP", 18, 2048, true}});
             return disc;
         }},
        {"a directory that holds itself",
         [] {
             IsoImage disc;
             disc.descriptor(18, 2048);
             directory(disc, 18, 18, {{"A", 19, 2048, true}});
             // SAME names sector 19, the directory that holds it, so the loop is one step long.
             directory(disc, 19, 18, {{"SAME", 19, 2048, true}});
             return disc;
         }},
        // 58 records fill a sector after the dot records; walked one by one
        // they would ask for 58^8 directory reads.
        {"nine directories whose 58 records all point at the next",
         [] {
             IsoImage disc;
             disc.descriptor(18, 2048);
             for (std::uint32_t level = 0; level < 9; ++level) {
                 const std::uint32_t here = 18 + level;
                 // A one-letter name makes a 34-byte record. 58 of them are 1,972 bytes, and with
                 // the 68 bytes of dot records that makes 2,040, so one sector holds them while a
                 // 59th would not fit. Levels 0 to 7 point at the next level; level 8 holds 58
                 // one-byte files at sector 40.
                 std::vector<IsoRecord> next(58, level < 8 ? IsoRecord{"D", here + 1, 2048, true}
                                                           : IsoRecord{"F", 40, 1});
                 EXPECT_EQ(directory(disc, here, level > 0 ? here - 1 : here, next), 2048u);
             }
             disc.put_sector(40, "f");
             return disc;
         }},
        {"a root past the image's end",
         [] {
             IsoImage disc;
             // Sector 1000 starts at byte 2,048,000, past the last sector this image writes.
             disc.descriptor(1000, 2048);
             return disc;
         }},
        {"a root at the last sector a 32-bit extent names",
         [] {
             IsoImage disc;
             // Sector 0xFFFFFFFF times 2048 is 2^43 − 2048 bytes, so the root's offset needs more
             // than 32 bits.
             disc.descriptor(0xFFFFFFFF, 0xFFFF);
             return disc;
         }},
        {"a directory running past the image's end",
         [] {
             IsoImage disc;
             disc.descriptor(18, 2048);
             // A claims 4096 bytes, two sectors, but only sector 19 is written, so its second
             // sector lies past the end.
             directory(disc, 18, 18, {{"A", 19, 4096, true}});
             directory(disc, 19, 18, {});
             return disc;
         }},
        {"a root of 16 MiB and one byte",
         [] {
             IsoImage disc;
             // The image file is 18 MiB, so every byte of the root is present; only the length,
             // one byte over 16 MiB, is at fault. The bounds test below opens a root of exactly 16
             // MiB.
             disc.descriptor(18, (16u << 20) + 1);
             directory(disc, 18, 18, {});
             return disc;
         },
         (18u << 20)},
        {"a directory of 16 MiB and one byte",
         [] {
             IsoImage disc;
             disc.descriptor(18, 2048);
             // The same one byte over 16 MiB, on a subdirectory instead of the root.
             directory(disc, 18, 18, {{"BIG", 19, (16u << 20) + 1, true}});
             return disc;
         },
         (18u << 20)},
        // Sixteen zero MiB read as an empty directory; four of them and the
        // root pass 64 MiB of directories in one walk.
        {"more than 64 MiB of directories",
         [] {
             IsoImage disc;
             disc.descriptor(18, 2048);
             std::vector<IsoRecord> big;
             for (std::uint32_t i = 0; i < 4; ++i) {
                 // 8192 sectors are 16 MiB, so the four directories start 8192 sectors apart and
                 // never overlap. With the 2048-byte root, the walk reaches 64 MiB + 2048 bytes.
                 big.push_back({"BIG" + std::to_string(i), 19 + i * 8192, 16u << 20, true});
             }
             directory(disc, 18, 18, big);
             return disc;
         },
         (19u + 4 * 8192) * 2048},
        {"a record of 33 bytes",
         [] {
             IsoImage disc;
             disc.descriptor(18, 2048);
             // The 7-byte name cannot fit a 33-byte record, since a record's name starts at its
             // 34th byte.
             directory(disc, 18, 18, {{"A.TXT;1", 30, 1, false, 33}});
             return disc;
         }},
        {"a record shorter than its name",
         [] {
             IsoImage disc;
             disc.descriptor(18, 2048);
             // LONGNAME.TXT;1 is 14 bytes and needs a record of at least 47 bytes, not 40.
             directory(disc, 18, 18, {{"LONGNAME.TXT;1", 30, 1, false, 40}});
             return disc;
         }},
        {"a record running past the directory's length",
         [] {
             IsoImage disc;
             // The dot records take 68 bytes, and A.TXT;1's 40-byte record would end at byte 108
             // of a 100-byte directory.
             disc.descriptor(18, 100);
             directory(disc, 18, 18, {{"A.TXT;1", 30, 1}});
             return disc;
         }},
        {"nine levels of directories below the root", [] { return test_support::nested_disc(9); }},
        // Each of the 491,520 records of a 16 MiB directory eight levels
        // down would be listed with a path of 1,785 bytes.
        {"a deep directory listing long paths hundreds of thousands of times",
         [] {
             IsoImage disc;
             disc.descriptor(18, 2048);
             const std::string long_name(222, 'N');
             // Each one-letter record is 34 bytes, so a sector holds 60. 8192 × 60 = 491,520
             // records fill exactly 16 MiB, which the next check confirms.
             const std::vector<IsoRecord> many(8192 * 60, IsoRecord{"F", 18, 0});
             const std::uint32_t length = disc.directory(26, many);
             EXPECT_EQ(length, 16u << 20);
             for (std::uint32_t level = 0; level < 8; ++level) {
                 // Levels 0 to 7 are sectors 18 to 25, each holding one 222-byte name that leads
                 // to the next. Level 7's name leads to the 16 MiB directory at 26, so the listing
                 // would total 491,520 × 1,785 ≈ 877 MB of paths.
                 directory(disc, 18 + level, level > 0 ? 17 + level : 18,
                           {{long_name, 19 + level, level < 7 ? 2048 : length, true}});
             }
             return disc;
         }},
        {"100,001 files before another directory",
         [] {
             IsoImage disc;
             std::vector<IsoRecord> records(100001, IsoRecord{"F;1", 18, 0});
             records.push_back({"LATE", 0, 0, true});
             // The descriptor is written after the root, because the root's length is known only
             // once its records are laid out.
             disc.descriptor(18, directory(disc, 18, 18, records));
             return disc;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string image = path("hostile.iso");
        ASSERT_TRUE(c.make().write(image, c.size));
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(failure(image), image + ": a damaged directory");
        // Against a walk that runs away, not a slow machine.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    }
}

// Each case sits exactly at one of the bounds above and must open and list exactly `files` files.
TEST_F(HostileDisc, TheWalksBoundsLeaveWhatIsWithinThemReadable)
{
    struct Case {
        std::string what;
        std::function<IsoImage()> make;
        std::uint64_t size;
        std::size_t files;
    };
    const std::vector<Case> cases = {
        {"100,000 files before another directory",
         [] {
             IsoImage disc;
             std::vector<IsoRecord> records(100000, IsoRecord{"F;1", 18, 0});
             records.push_back({"LATE", 0, 0, true});
             disc.descriptor(18, directory(disc, 18, 18, records));
             return disc;
         },
         0, 100000},
        {"a directory may carry the listing past 100,000 files",
         [] {
             IsoImage disc;
             // Unlike the 100,001-file case above, no directory follows the files, so all 100,005
             // are listed.
             std::vector<IsoRecord> records(100005, IsoRecord{"F;1", 18, 0});
             disc.descriptor(18, directory(disc, 18, 18, records));
             return disc;
         },
         0, 100005},
        {"exactly 64 MiB of directories",
         [] {
             IsoImage disc;
             disc.descriptor(18, 2048);
             std::vector<IsoRecord> big;
             for (std::uint32_t i = 0; i < 4; ++i) {
                 // The fourth directory is one sector short: 2048 + 3 × 16 MiB + (16 MiB − 2048)
                 // is exactly 64 MiB. The zeroed directories list no files.
                 big.push_back({"BIG" + std::to_string(i), 19 + i * 8192, (16u << 20) - (i == 3 ? 2048 : 0), true});
             }
             directory(disc, 18, 18, big);
             return disc;
         },
         (19u + 4 * 8192) * 2048, 0},
        {"a root of exactly 16 MiB",
         [] {
             IsoImage disc;
             // A root of exactly 16 MiB is accepted, and its one record (1 byte at sector 18) is
             // listed.
             disc.descriptor(18, 16u << 20);
             directory(disc, 18, 18, {{"A.TXT;1", 18, 1}});
             return disc;
         },
         (18u << 20), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string image = path("bounds.iso");
        ASSERT_TRUE(c.make().write(image, c.size));
        orvex::DiscImage disc;
        std::string error;
        ASSERT_TRUE(orvex::open_source(disc, image, error)) << error;
        EXPECT_EQ(disc.files.size(), c.files);
    }
}

TEST_F(HostileDisc, AFifoInPlaceOfAnImageIsNeverWaitedOn)
{
    // A FIFO stands in for the image itself and for a cue's track, and a directory stands in for
    // another track.
    ASSERT_EQ(::mkfifo(path("game.iso").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(path("track.bin").c_str(), 0644), 0);
    write("game.cue", "FILE \"track.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
    fs::create_directories(path("folder.bin"));
    write("folder.cue", "FILE \"folder.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"game.iso", "game.iso"},
        {"game.cue", "track.bin"},
        {"folder.cue", "folder.bin"},
    };
    for (const auto& [source, named] : cases) {
        // For a cue, the error names the track file the cue points at, not the cue.
        const std::string expected = "cannot open " + path(named);
        // In a child that an alarm ends: a hang fails the test, not the run.
        EXPECT_EQ(test_support::run_in_child([&] {
                      ::alarm(5);
                      return failure(path(source)) == expected ? 0 : 1;
                  }),
                  0)
            << source;
    }
}

TEST_F(HostileDisc, OffsetsNearTheEndOfSixtyFourBitsReadNothing)
{
    // The same setup bytes are served from an ISO image and from a folder, so both readers face
    // the same offsets.
    ASSERT_TRUE(test_support::small_disc().write(path("game.iso")));
    write("folder/SETUP.EXE", test_support::setup_bytes());
    for (const std::string source : {"game.iso", "folder"}) {
        SCOPED_TRACE(source);
        orvex::DiscImage image;
        std::string error;
        ASSERT_TRUE(orvex::open_source(image, path(source), error)) << error;
        const orvex::DiscFile setup = *image.find("setup.exe");
        // offset + count wraps round to 10.
        char bytes[32] = {};
        EXPECT_FALSE(image.read_file(setup, UINT64_MAX - 5, 16, bytes));
        EXPECT_FALSE(image.read_file(setup, 16, UINT64_MAX - 5, bytes));
        // A file that claims every byte there is.
        const orvex::DiscFile huge{"SETUP.EXE", UINT64_MAX, setup.first_sector};
        // UINT64_MAX − 20 + 16 does not wrap, but lies far beyond any real byte. So does 2^63 +
        // 100.
        EXPECT_FALSE(image.read_file(huge, UINT64_MAX - 20, 16, bytes));
        EXPECT_FALSE(image.read_file(huge, (1ull << 63) + 100, 16, bytes));
        if (source == "game.iso") {
            // Sector UINT64_MAX − 1 times 2048 wraps past 2^64.
            const orvex::DiscFile far{"SETUP.EXE", UINT64_MAX, UINT64_MAX - 1};
            EXPECT_FALSE(image.read_file(far, 0, 16, bytes));
        }
        // What is within the file still reads.
        ASSERT_TRUE(image.read_file(huge, 10, 16, bytes));
        EXPECT_EQ(std::string(bytes, 16), test_support::setup_bytes().substr(10, 16));
    }

    orvex::DiscImage image;
    std::string error;
    ASSERT_TRUE(orvex::open_source(image, path("game.iso"), error)) << error;
    char sector[2048] = {};
    // Sector 16 holds the volume descriptor, whose bytes 1 to 5 are "CD001", showing a valid read
    // before the failing ones.
    ASSERT_TRUE(image.read_sectors(16, 0, 6, sector));
    EXPECT_EQ(std::string(sector + 1, 5), "CD001");
    // 2^53 sectors of 2048 bytes are 2^64 bytes: wrapped, this would be
    // sector 16 again.
    EXPECT_FALSE(image.read_sectors((1ull << 53) + 16, 0, 6, sector));
    // Offset 2047 plus 2 bytes runs past the sector's 2048, on top of the sector number being the
    // largest there is.
    EXPECT_FALSE(image.read_sectors(UINT64_MAX, 2047, 2, sector));
    EXPECT_FALSE(image.read_sectors(16, 2048, 1, sector));
    EXPECT_FALSE(image.read_sectors((1ull << 52) - 1, 0, 4096, sector));
    EXPECT_FALSE(image.read_sectors(16, 0, UINT64_MAX, sector));
    // Raw sectors, whose positions wrap round to the image's first bytes.
    image.sector_size = 2352;
    image.data_offset = 16;
    // (UINT64_MAX / 2352 + 1) × 2352 exceeds 2^64 − 1, so it would wrap to a position below 2352.
    // The next line's sector is the last whose start still fits.
    EXPECT_FALSE(image.read_sectors(UINT64_MAX / 2352 + 1, 0, 6, sector));
    EXPECT_FALSE(image.read_sectors(UINT64_MAX / 2352, 0, 6, sector));
}

TEST_F(HostileDisc, FoldersListTheirRegularFilesDownToNineLevels)
{
    write("game/top.dat", "top");
    // A link back up and a loop of two links: neither is followed.
    fs::create_directories(path("game/sub"));
    fs::create_directory_symlink("..", path("game/sub/up"));
    fs::create_symlink("b", path("game/sub/a"));
    fs::create_symlink("a", path("game/sub/b"));
    // A link to a file keeps the name it has here, also when its file lies
    // outside the folder.
    write("elsewhere/far.dat", "far away");
    fs::create_symlink(path("elsewhere/far.dat"), path("game/sub/far.dat"));
    ASSERT_EQ(::mkfifo(path("game/sub/pipe.dat").c_str(), 0644), 0);
    std::string deep;
    // Levels run from 1 to 10, but the expected listing ends at f9, so a file ten folders down is
    // left out.
    for (int level = 1; level <= 10; ++level) {
        deep += "/l" + std::to_string(level);
        write("game" + deep + "/f" + std::to_string(level), std::to_string(level));
    }

    orvex::DiscImage image;
    std::string error;
    ASSERT_TRUE(orvex::open_source(image, path("game"), error));
    std::map<std::string, std::string> listed;
    for (const orvex::DiscFile& file : image.files) {
        // Folder files carry no sector and are read through their names.
        EXPECT_EQ(file.first_sector, 0u);
        listed[file.name] = test_support::file_bytes(image, file);
    }
    const std::map<std::string, std::string> expected = {
        {"top.dat", "top"},
        {"sub/far.dat", "far away"},
        {"l1/f1", "1"},
        {"l1/l2/f2", "2"},
        {"l1/l2/l3/f3", "3"},
        {"l1/l2/l3/l4/f4", "4"},
        {"l1/l2/l3/l4/l5/f5", "5"},
        {"l1/l2/l3/l4/l5/l6/f6", "6"},
        {"l1/l2/l3/l4/l5/l6/l7/f7", "7"},
        {"l1/l2/l3/l4/l5/l6/l7/l8/f8", "8"},
        {"l1/l2/l3/l4/l5/l6/l7/l8/l9/f9", "9"},
    };
    EXPECT_EQ(listed, expected);
}

TEST_F(HostileDisc, AFolderFileSwappedForAFifoAfterTheListingIsNotWaitedOn)
{
    write("game/setup.exe", "setup");
    orvex::DiscImage image;
    std::string error;
    ASSERT_TRUE(orvex::open_source(image, path("game"), error));
    ASSERT_EQ(image.files.size(), 1u);
    // The swap comes after the listing, so only `read_file` meets the FIFO; the child returns 0
    // when that read fails rather than waiting.
    fs::remove(path("game/setup.exe"));
    ASSERT_EQ(::mkfifo(path("game/setup.exe").c_str(), 0644), 0);
    EXPECT_EQ(test_support::run_in_child([&] {
                  ::alarm(5);
                  char bytes[5] = {};
                  return image.read_file(image.files[0], 0, 5, bytes) ? 1 : 0;
              }),
              0);
}

TEST_F(HostileDisc, WhatAFolderDoesNotLetUsReadIsLeftOutOrFailsToRead)
{
    write("game/locked.dat", "locked");
    ::chmod(path("game/locked.dat").c_str(), 0);
    // Listed but not searchable: its files are seen, their sizes not.
    write("game/blind/hidden.dat", "hidden");
    ::chmod(path("game/blind").c_str(), 0644);
    write("closed/file.dat", "closed");
    ::chmod(path("closed").c_str(), 0);
    const std::string game = path("game");
    const std::string closed = path("closed");
    // The checks run without privilege, as root would be granted access regardless of the
    // permission bits set above.
    EXPECT_EQ(test_support::run_unprivileged([&] {
                  orvex::DiscImage image;
                  std::string error;
                  // Only locked.dat and blind/hidden.dat are expected; `closed` is a separate
                  // source.
                  if (!orvex::open_source(image, game, error) || image.files.size() != 2) {
                      return 1;
                  }
                  const orvex::DiscFile* locked = image.find("locked.dat");
                  const orvex::DiscFile* hidden = image.find("blind/hidden.dat");
                  char bytes[6] = {};
                  if (locked == nullptr || locked->size != 6 || image.read_file(*locked, 0, 6, bytes)) {
                      return 2;
                  }
                  // A file whose size could not be read is listed with size UINT64_MAX and still
                  // fails to read.
                  if (hidden == nullptr || hidden->size != UINT64_MAX || image.read_file(*hidden, 0, 6, bytes)) {
                      return 3;
                  }
                  // A folder that cannot be opened lists nothing, and opens.
                  orvex::DiscImage nothing;
                  if (!orvex::open_source(nothing, closed, error) || !nothing.files.empty() ||
                      orvex::describe_source(nothing) != "folder") {
                      return 4;
                  }
                  return 0;
              }),
              0);
}

} // namespace
