/*
 * Tests orvex::ArchiveReader on archives that real command-line tools make from a small tree
 * written in SetUp. A reader opens from a file, from a byte stream, or as an ISO-only stream.
 * next() then moves from entry to entry and read() pulls the current entry's bytes, while error,
 * format_name() and packed_bytes_read() report what happened. test_support::walk drives that loop,
 * and files_of turns its entries into a map from name to content that is compared with the tree.
 * Tests cover format coverage, refusal of outside programs, calls out of order, damage, unknown
 * sizes, skipping, entry kinds, nested readers, raw disc images and hostile names.
 */
#include "orvex/archive/archive_reader.h"

#include "tests/orvex/archive/archive_test_support.h"
#include "tests/support/folder_fixture.h"
#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/hostile_archive.h"
#include "tests/support/raw_sectors.h"

#include "orvex/archive/cooked_sectors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orvex::ArchiveReader;
using test_support::files_of;
using test_support::walk;

// The escaped bytes lie beyond ASCII; every format must give the name back with exactly these
// bytes.
const std::string cafe = "dir/caf\xc3\xa9.txt";

// A small tree, and archives of it made by the real tools.
class ArchiveReading : public test_support::FolderTest {
protected:
    // Writes each entry of the tree under tree/ in the test folder. dir/b.bin is 200000 bytes of
    // noise, large enough to span many compressed blocks.
    void SetUp() override
    {
        FolderTest::SetUp();
        tree = {
            {"a.txt", "alpha\n"},
            {"dir/b.bin", test_support::noise(200000, 1)},
            {"dir/sub/c.txt", "gamma"},
            {cafe, "a name beyond ASCII"},
        };
        for (const auto& [name, data] : tree) {
            write("tree/" + name, data);
        }
    }

    // Runs a tool in the tree folder (test_support::run_tool).
    void tool(const std::vector<std::string>& argv) const { tool_in(argv, path("tree")); }

    // Static, and taking the folder as a parameter, so tools can run outside tree, as the
    // nested-zip test needs.
    static void tool_in(const std::vector<std::string>& argv, const std::string& folder)
    {
        test_support::run_tool(argv, folder);
    }

    // The expected map from name to content; files_of of any complete walk must equal it.
    std::map<std::string, std::string> tree;
};

// Each tool packs the whole tree from inside tree/. Each archive must give back exactly the tree.
// Every file's size must match its data and its mode must be 0644, and no entry may be odd. The
// packed byte count must lie between 1 and the archive's file size.
TEST_F(ArchiveReading, ReadsEveryFormatTheToolsMake)
{
    struct Case {
        std::string file;
        std::vector<std::string> make;
    };
    const Case cases[] = {
        {"info.zip", {"zip", "-qr", path("info.zip"), "."}},
        // Python flags names beyond ASCII as UTF-8, which the reader must
        // keep whatever the program's locale.
        {"python.zip", {"python3", "-m", "zipfile", "-c", path("python.zip"), "a.txt", "dir"}},
        {"gnu.tar.xz", {"tar", "-cJf", path("gnu.tar.xz"), "."}},
        {"bsd.tgz", {"bsdtar", "-czf", path("bsd.tgz"), "."}},
        {"plain.tar", {"bsdtar", "-cf", path("plain.tar"), "."}},
        {"bsd.tar.bz2", {"bsdtar", "-cjf", path("bsd.tar.bz2"), "."}},
        {"bsd.tar.lzma", {"bsdtar", "--lzma", "-cf", path("bsd.tar.lzma"), "."}},
        {"bsd.tar.zst", {"bsdtar", "--zstd", "-cf", path("bsd.tar.zst"), "."}},
        {"seven.7z", {"7z", "a", "-bd", "-bso0", "-bsp0", path("seven.7z"), "."}},
        {"disc.iso", {"xorriso", "-as", "mkisofs", "-quiet", "-R", "-J", "-o", path("disc.iso"), "."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        tool(c.make);
        ArchiveReader reader;
        ASSERT_TRUE(reader.open_file(path(c.file))) << reader.error;
        // Reads of an odd size cross every block boundary.
        const test_support::Walk got = walk(reader, 3001);
        EXPECT_FALSE(got.read_failed || got.next_failed) << reader.error;
        EXPECT_EQ(reader.error, "");
        EXPECT_EQ(files_of(got), tree);

        bool saw_dir = false;
        for (const test_support::GotEntry& each : got.entries) {
            EXPECT_FALSE(each.entry.odd) << each.entry.name;
            if (each.entry.folder) {
                saw_dir = saw_dir || each.entry.name.find("dir") != std::string::npos;
                EXPECT_EQ(each.data, "");
            } else {
                // The entry size is signed because -1 means the size is unknown, so the data
                // length is cast before comparing.
                EXPECT_EQ(each.entry.size, static_cast<std::int64_t>(each.data.size())) << each.entry.name;
                EXPECT_EQ(each.entry.perm, 0644u) << each.entry.name;
            }
        }
        // Every archive but the zip made by Python must have a folder entry whose name contains
        // dir.
        EXPECT_TRUE(saw_dir || c.file == "python.zip") << "no folder entry";
        EXPECT_NE(reader.format_name(), "");
        EXPECT_GT(reader.packed_bytes_read(), 0);
        // packed_bytes_read counts the archive's own bytes taken in, so it cannot exceed the
        // file's size.
        EXPECT_LE(reader.packed_bytes_read(), static_cast<std::int64_t>(fs::file_size(path(c.file))));
    }
}

// A zip with no entries and a tar made from an empty name list. next() returns false at once and
// error stays empty, which is what tells the end of an archive apart from a failure.
TEST_F(ArchiveReading, EmptyArchivesEndAtOnceWithoutError)
{
    tool({"python3", "-c", "import zipfile; zipfile.ZipFile('" + path("empty.zip") + "', 'w').close()"});
    tool({"bsdtar", "-cf", path("empty.tar"), "-T", "/dev/null"});
    for (const char* file : {"empty.zip", "empty.tar"}) {
        ArchiveReader reader;
        ASSERT_TRUE(reader.open_file(path(file))) << file << ": " << reader.error;
        ArchiveReader::Entry entry;
        EXPECT_FALSE(reader.next(entry)) << file;
        EXPECT_EQ(reader.error, "") << file;
    }
}

// Stand-ins for the programs libarchive can hand a stream to, first on
// PATH: none may run, whatever a file's name or first bytes say. The
// compressions read in this process still read.
TEST_F(ArchiveReading, NoKindStartsAnOutsideProgram)
{
    // Each program is replaced by a script that touches ran-<name> when started and drains its
    // input. The PATH set below puts these scripts first.
    const char* const programs[] = {"lrzip", "lzop", "grzip", "lz4", "lzip", "gzip",
                                    "bzip2", "xz",   "lzma",  "zstd", "compress", "uudecode"};
    for (const char* program : programs) {
        write(std::string("bin/") + program,
              "#!/bin/sh\ntouch '" + path("ran") + "-" + program + "'\ncat >/dev/null\n");
        fs::permissions(path(std::string("bin/") + program), fs::perms::owner_all);
    }
    const kv3test::EnvVar search("PATH", path("bin") + ":/usr/bin:/bin");
    const std::string junk = test_support::noise(4000, 7);

    tool({"bsdtar", "-czf", path("t.tgz"), "a.txt"});
    tool({"bsdtar", "-cjf", path("t.tar.bz2"), "a.txt"});
    tool({"bsdtar", "-cJf", path("t.tar.xz"), "a.txt"});
    tool({"bsdtar", "--lzma", "-cf", path("t.tar.lzma"), "a.txt"});
    tool({"bsdtar", "--zstd", "-cf", path("t.tar.zst"), "a.txt"});
    struct Case {
        const char* name;
        std::string bytes;
        bool opens;
    };
    const auto file = [this](const char* name) { return kv3test::read_file(path(name)); };
    // The first three cases are a few leading bytes followed by noise, for kinds that only an
    // outside program would read. The other five are real compressed tars that must still open and
    // give a.txt.
    const Case cases[] = {
        {"an lrzip stream", std::string("LRZI\0\x06", 6) + junk, false},
        {"an lzop stream", std::string("\x89LZO\0\r\n\x1a\n", 9) + junk, false},
        {"a grzip stream", std::string("GRZipII\0\x02\x04:)", 12) + junk, false},
        {"gzip", file("t.tgz"), true},
        {"bzip2", file("t.tar.bz2"), true},
        {"xz", file("t.tar.xz"), true},
        {"lzma", file("t.tar.lzma"), true},
        {"zstd", file("t.tar.zst"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes always go to x.zip, so the file's name cannot steer which kind is chosen.
        write("x.zip", c.bytes);
        ArchiveReader from_file;
        ArchiveReader from_stream;
        // Each case is tried twice: from the file and from an in-memory stream of the same bytes.
        for (ArchiveReader* reader : {&from_file, &from_stream}) {
            const bool opened = reader == &from_file ? reader->open_file(path("x.zip"))
                                                     : reader->open_stream(test_support::text_stream(c.bytes));
            const test_support::Walk got = walk(*reader);
            if (c.opens) {
                EXPECT_TRUE(opened) << reader->error;
                EXPECT_EQ(files_of(got), (std::map<std::string, std::string>{{"a.txt", "alpha\n"}}));
            } else {
                // A refused kind may fail at open or at the first next(); either way no entry
                // comes out.
                EXPECT_TRUE(!opened || got.next_failed) << reader->format_name();
                EXPECT_TRUE(got.entries.empty());
            }
        }
    }
    for (const char* program : programs) {
        EXPECT_FALSE(fs::exists(path("ran") + "-" + program)) << program << " was started";
    }
}

// Calls made out of order return false, -1, "" or 0 without setting error. On an opened reader,
// read() before the first next() gives -1 and does not use up the first entry.
TEST_F(ArchiveReading, CallsOutOfOrderFailWithoutTouchingTheError)
{
    unsigned char buffer[16];
    ArchiveReader::Entry entry;

    ArchiveReader unopened;
    EXPECT_FALSE(unopened.next(entry));
    EXPECT_EQ(unopened.read(buffer, sizeof buffer), -1);
    EXPECT_EQ(unopened.format_name(), "");
    EXPECT_EQ(unopened.packed_bytes_read(), 0);
    EXPECT_EQ(unopened.error, "");

    tool({"zip", "-qr", path("a.zip"), "."});
    ArchiveReader reader;
    ASSERT_TRUE(reader.open_file(path("a.zip")));
    EXPECT_EQ(reader.read(buffer, sizeof buffer), -1);
    EXPECT_EQ(reader.error, "");
    // The first entry is still there to read.
    ASSERT_TRUE(reader.next(entry));
    EXPECT_NE(entry.name, "");
}

TEST_F(ArchiveReading, FailedOpensSayWhyAndLeaveAReaderThatStillAnswers)
{
    write("plain.txt", "hello, this is no archive at all\n");
    struct Case {
        const char* what;
        bool opened;
        std::string error;
    };
    ArchiveReader missing;
    ArchiveReader plain;
    ArchiveReader plain_stream;
    // Each Case is built while the array is filled, so c.opened already holds the result of the
    // open on its paired reader.
    const std::pair<ArchiveReader*, Case> cases[] = {
        {&missing, {"missing file", missing.open_file(path("missing.zip")), "Failed to open '" + path("missing.zip") + "'"}},
        {&plain, {"text file", plain.open_file(path("plain.txt")), "Unrecognized archive format"}},
        {&plain_stream, {"text stream", plain_stream.open_stream(test_support::file_stream(path("plain.txt"))),
                         "Unrecognized archive format"}},
    };
    // After a failed open, error says why, and a later next() still fails with an error set and no
    // packed bytes counted.
    for (const auto& [reader, c] : cases) {
        EXPECT_FALSE(c.opened) << c.what;
        EXPECT_EQ(reader->error, c.error) << c.what;
        ArchiveReader::Entry entry;
        EXPECT_FALSE(reader->next(entry)) << c.what;
        EXPECT_NE(reader->error, "") << c.what;
        EXPECT_EQ(reader->packed_bytes_read(), 0) << c.what;
    }
}

// Each archive is damaged, either by cutting it or by a stream that fails partway. Cut zip and xz
// tar archives fail in read(), a cut 7z fails in next(), and the tar whose stream fails fails in
// read(). Fewer files than the tree come through in each case.
TEST_F(ArchiveReading, DamageFailsTheStepThatMeetsIt)
{
    tool({"zip", "-qr", path("t.zip"), "."});
    tool({"tar", "-cJf", path("t.tar.xz"), "."});
    tool({"7z", "a", "-bd", "-bso0", "-bsp0", path("t.7z"), "."});
    tool({"tar", "-cf", path("t.tar"), "."});
    // Keeps the first share of the file: 0.5 of a 1000-byte file is its first 500 bytes.
    auto cut = [this](const std::string& file, double share) {
        const std::string bytes = read(path(file));
        return bytes.substr(0, static_cast<std::size_t>(static_cast<double>(bytes.size()) * share));
    };
    struct Case {
        const char* what;
        std::string bytes;
        long fail_after;      // the stream fails after this many bytes; -1: it just ends
        bool read_fails;      // else next() fails
        std::string error;    // "" when any text of libarchive's will do
    };
    const Case cases[] = {
        {"zip cut in half", cut("t.zip", 0.5), -1, true, ""},
        {"tar.xz cut in half", cut("t.tar.xz", 0.5), -1, true, ""},
        // libarchive gives no text of its own for these two.
        {"7z cut in half", cut("t.7z", 0.5), -1, false, "damaged archive"},
        {"tar whose stream fails in an entry", read(path("t.tar")), 100000, true, "damaged entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveReader reader;
        if (c.fail_after < 0) {
            write("damaged", c.bytes);
            ASSERT_TRUE(reader.open_file(path("damaged"))) << reader.error;
        } else {
            // Only the tar case reads from a stream, which is made to fail after 100000 bytes
            // rather than end.
            ASSERT_TRUE(reader.open_stream(test_support::text_stream(c.bytes, 65536, c.fail_after))) << reader.error;
        }
        const test_support::Walk got = walk(reader);
        EXPECT_EQ(got.read_failed, c.read_fails);
        EXPECT_EQ(got.next_failed, !c.read_fails);
        EXPECT_NE(reader.error, "");
        if (!c.error.empty()) {
            EXPECT_EQ(reader.error, c.error);
        }
        EXPECT_LT(files_of(got).size(), tree.size());
    }
}

TEST_F(ArchiveReading, ASizeTheArchiveDoesNotGiveIsMinusOne)
{
    // Written to a pipe, zip cannot go back to put the size in the header.
    tool({"sh", "-c", "printf 'from a pipe' | zip -q - - | cat > " + path("piped.zip")});
    ArchiveReader reader;
    ASSERT_TRUE(reader.open_stream(test_support::file_stream(path("piped.zip")))) << reader.error;
    const test_support::Walk got = walk(reader);
    ASSERT_EQ(got.entries.size(), 1u);
    // -1 stands for a size the header lacks, yet the data still reads in full.
    EXPECT_EQ(got.entries[0].entry.size, -1);
    EXPECT_EQ(got.entries[0].data, "from a pipe");
    EXPECT_EQ(reader.error, "");
}

// Moving past an entry's rest unpacks it under a compression, in a 7z and
// where the size is not told; a tar or a zip on disk is seeked past.
TEST_F(ArchiveReading, SkippingUnpacksWhereTheArchiveLeavesNoOtherWay)
{
    tool({"bsdtar", "-cf", path("plain.tar"), "."});
    tool({"bsdtar", "-czf", path("bsd.tgz"), "."});
    tool({"bsdtar", "-cJf", path("bsd.tar.xz"), "."});
    tool({"zip", "-qr", path("info.zip"), "."});
    tool({"7z", "a", "-bd", "-bso0", "-bsp0", path("seven.7z"), "."});
    tool({"sh", "-c", "printf 'from a pipe' | zip -q - - | cat > " + path("piped.zip")});
    struct Case {
        std::string file;
        bool streamed;
        bool unpacks;
    };
    const Case cases[] = {
        {"plain.tar", false, false}, {"info.zip", false, false}, {"bsd.tgz", false, true},
        {"bsd.tar.xz", false, true}, {"seven.7z", false, true},  {"plain.tar", true, false},
        {"piped.zip", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + (c.streamed ? " streamed" : ""));
        ArchiveReader reader;
        ASSERT_TRUE(c.streamed ? reader.open_stream(test_support::file_stream(path(c.file)))
                               : reader.open_file(path(c.file)))
            << reader.error;
        // Before any entry, skip_unpacks() is false for every kind.
        EXPECT_FALSE(reader.skip_unpacks());
        ArchiveReader::Entry entry;
        std::size_t files = 0;
        while (reader.next(entry)) {
            if (!entry.folder) {
                ++files;
                // Asked for each file entry: true exactly where the table says moving past it
                // means unpacking. The same plain.tar gives false whether opened as a file or as a
                // stream.
                EXPECT_EQ(reader.skip_unpacks(), c.unpacks) << entry.name;
            }
        }
        EXPECT_GT(files, 0u);
        EXPECT_EQ(reader.error, "");
    }
}

// Python's tarfile builds a tar with one entry of each kind and chosen modes. Folders are not odd
// and keep a trailing slash. Plain files are not odd. Symlinks, hard links, devices and FIFOs are
// odd. perm comes through as stored, so the device entries show the default 0644.
TEST_F(ArchiveReading, LinksAndDevicesAreOddAndFoldersAreNot)
{
    tool({"python3", "-c",
          "import io, tarfile\n"
          "with tarfile.open('" + path("kinds.tar") + "', 'w') as t:\n"
          "    def add(name, kind, mode=0o644, link='', data=b''):\n"
          "        i = tarfile.TarInfo(name); i.type = kind; i.mode = mode; i.linkname = link\n"
          "        i.size = len(data); t.addfile(i, io.BytesIO(data) if data else None)\n"
          "    add('folder', tarfile.DIRTYPE, 0o755)\n"
          "    add('file', tarfile.REGTYPE, 0o640, data=b'x')\n"
          "    add('symlink', tarfile.SYMTYPE, 0o777, 'file')\n"
          "    add('hardlink', tarfile.LNKTYPE, 0o640, 'file')\n"
          "    add('chardev', tarfile.CHRTYPE)\n"
          "    add('blockdev', tarfile.BLKTYPE)\n"
          "    add('fifo', tarfile.FIFOTYPE)\n"});
    struct Want {
        bool folder;
        bool odd;
        std::uint32_t perm;
    };
    const std::map<std::string, Want> want = {
        {"folder/", {true, false, 0755}},  {"file", {false, false, 0640}},   {"symlink", {false, true, 0777}},
        {"hardlink", {false, true, 0640}}, {"chardev", {false, true, 0644}}, {"blockdev", {false, true, 0644}},
        {"fifo", {false, true, 0644}},
    };
    ArchiveReader reader;
    ASSERT_TRUE(reader.open_file(path("kinds.tar"))) << reader.error;
    const test_support::Walk got = walk(reader);
    // Exactly seven entries: nothing is dropped or merged.
    ASSERT_EQ(got.entries.size(), want.size());
    for (const test_support::GotEntry& each : got.entries) {
        const auto it = want.find(each.entry.name);
        ASSERT_NE(it, want.end()) << each.entry.name;
        EXPECT_EQ(each.entry.folder, it->second.folder) << each.entry.name;
        EXPECT_EQ(each.entry.odd, it->second.odd) << each.entry.name;
        EXPECT_EQ(each.entry.perm, it->second.perm) << each.entry.name;
    }
}

// The inner zip is the tree zipped. Each outer zip holds it beside a note, once stored and once
// deflated. is_archive_name picks the inner entry, and a second reader walks it through
// entry_stream in reads of 65536 bytes.
TEST_F(ArchiveReading, AZipInsideAZipIsReadThroughTheEntryStream)
{
    tool({"zip", "-qr", path("inner.zip"), "."});
    write("outer/note.txt", "outside the inner zip");
    fs::copy_file(path("inner.zip"), path("outer/inner.zip"));
    // Stored and deflated: the inner zip reaches the second reader whole
    // either way.
    tool_in({"zip", "-q0", path("stored.zip"), "note.txt", "inner.zip"}, path("outer"));
    tool_in({"zip", "-q9", path("deflated.zip"), "note.txt", "inner.zip"}, path("outer"));

    // Reading makes no files of its own in the temporary folder.
    write("tmp/.keep", "");
    const kv3test::EnvVar tmpdir("TMPDIR", path("tmp"));
    for (const char* file : {"stored.zip", "deflated.zip"}) {
        SCOPED_TRACE(file);
        ArchiveReader outer;
        ASSERT_TRUE(outer.open_file(path(file))) << outer.error;
        ArchiveReader::Entry entry;
        bool found = false;
        while (outer.next(entry)) {
            if (!orvex::is_archive_name(entry.name)) {
                continue;
            }
            found = true;
            ArchiveReader inner;
            ASSERT_TRUE(inner.open_stream(outer.entry_stream())) << inner.error;
            const test_support::Walk got = walk(inner, 65536);
            EXPECT_EQ(files_of(got), tree);
            EXPECT_EQ(inner.error, "");
        }
        EXPECT_TRUE(found);
        EXPECT_EQ(outer.error, "");
    }
    // tmp still holds only .keep.
    EXPECT_EQ(std::distance(fs::directory_iterator(path("tmp")), fs::directory_iterator()), 1);
}

// raw_sectors wraps the ISO in raw sectors of mode 1 or 2, and cooked_sectors reads it back using
// the offset paired with that mode here. open_stream and open_iso_stream must both then read the
// tree and report an ISO9660 format.
TEST_F(ArchiveReading, AnIsoInsideARawImageIsReadThroughCookedSectors)
{
    tool({"xorriso", "-as", "mkisofs", "-quiet", "-R", "-o", path("disc.iso"), "."});
    const std::string iso = read(path("disc.iso"));
    struct Case {
        int mode;
        int offset;
        bool iso_only;
    };
    const Case cases[] = {{1, 16, false}, {1, 16, true}, {2, 24, false}, {2, 24, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.iso_only ? ", ISO only" : ", any format"));
        write("disc.bin", kv3test::raw_sectors(iso, c.mode));
        orvex::ByteReader cooked = orvex::cooked_sectors(test_support::file_stream(path("disc.bin")), c.offset);
        ArchiveReader reader;
        ASSERT_TRUE(c.iso_only ? reader.open_iso_stream(cooked) : reader.open_stream(cooked)) << reader.error;
        const test_support::Walk got = walk(reader, 65536);
        EXPECT_EQ(files_of(got), tree);
        EXPECT_EQ(reader.error, "");
        EXPECT_NE(reader.format_name().find("ISO9660"), std::string::npos) << reader.format_name();
    }
}

TEST_F(ArchiveReading, StrayBytesInTheVolumeDescriptorOnlyStopTheAnyFormatReader)
{
    tool({"xorriso", "-as", "mkisofs", "-quiet", "-R", "-o", path("disc.iso"), "."});
    std::string iso = read(path("disc.iso"));
    // Overwrites two bytes of the image at fixed offsets.
    iso[32768 + 882] = 'A';
    iso[32768 + 1500] = 'B';
    write("stray.iso", iso);

    // libarchive then takes the image's empty start for an empty tar.
    ArchiveReader any;
    ASSERT_TRUE(any.open_file(path("stray.iso")));
    EXPECT_TRUE(walk(any).entries.empty());

    ArchiveReader iso_only;
    ASSERT_TRUE(iso_only.open_iso_stream(test_support::file_stream(path("stray.iso")))) << iso_only.error;
    EXPECT_EQ(files_of(walk(iso_only)), tree);
    EXPECT_EQ(iso_only.error, "");

    write("plain.txt", std::string(70000, 'x'));
    ArchiveReader not_iso;
    // A 70000-byte text file is refused by the ISO-only open, with an error set.
    EXPECT_FALSE(not_iso.open_iso_stream(test_support::file_stream(path("plain.txt"))));
    EXPECT_NE(not_iso.error, "");
}

// Zip and tar archives of each hostile kind are made aiming at outside. The reader must return
// every name exactly as stored, except that backslashes become slashes. Only the entries named
// link and stolen may be odd.
TEST_F(ArchiveReading, NamesComeAsTheArchiveHoldsThemWithBackslashesMadeSlashes)
{
    const std::string aim = path("outside");
    struct Case {
        kv3test::Hostile kind;
        std::string file;
    };
    std::vector<Case> cases;
    std::vector<std::pair<kv3test::Hostile, fs::path>> wanted;
    for (const char* format : {"zip", "tar"}) {
        for (const kv3test::Hostile kind : kv3test::hostile_kinds()) {
            if (kind == kv3test::Hostile::hard_link && std::string(format) == "zip") {
                continue;  // a zip has no hard links
            }
            // Numbering by cases.size() gives each archive its own file, such as hostile0.zip then
            // hostile1.zip.
            cases.push_back({kind, path("hostile" + std::to_string(cases.size()) + "." + format)});
            wanted.emplace_back(kind, cases.back().file);
        }
    }
    // Builds all the archives in one call from the (kind, file) pairs.
    ASSERT_TRUE(kv3test::make_hostile_archives(wanted, aim));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> want = kv3test::hostile_entry_names(c.kind, aim);
        for (std::string& name : want) {
            std::replace(name.begin(), name.end(), '\\', '/');
        }
        ArchiveReader reader;
        ASSERT_TRUE(reader.open_file(c.file)) << reader.error;
        const test_support::Walk got = walk(reader);
        std::vector<std::string> names;
        for (const test_support::GotEntry& each : got.entries) {
            names.push_back(each.entry.name);
            const bool link = each.entry.name == "link" || each.entry.name == "stolen";
            EXPECT_EQ(each.entry.odd, link) << each.entry.name;
        }
        EXPECT_EQ(names, want);
        EXPECT_EQ(reader.error, "");
    }
}

// Opening the tar drops the zip midway. read() has no current entry until next(), the walk gives
// the tar's tree, and the format name no longer mentions ZIP.
TEST_F(ArchiveReading, OpeningAgainDropsTheEarlierArchive)
{
    tool({"zip", "-qr", path("t.zip"), "."});
    tool({"tar", "-cf", path("t.tar"), "."});
    ArchiveReader reader;
    ASSERT_TRUE(reader.open_file(path("t.zip")));
    ArchiveReader::Entry entry;
    ASSERT_TRUE(reader.next(entry));
    ASSERT_TRUE(reader.open_file(path("t.tar")));
    unsigned char buffer[16];
    EXPECT_EQ(reader.read(buffer, sizeof buffer), -1);  // no entry of the new archive yet
    EXPECT_EQ(files_of(walk(reader)), tree);
    EXPECT_EQ(reader.format_name().find("ZIP"), std::string::npos);
}

// A known ending matches in any case, so .7z alone counts. 7z, zip or iso without a dot do not,
// nor does an ending followed by more text, as in a.zip.txt or archive.zipx.
TEST(IsArchiveName, LooksAtTheEndOfTheNameInAnyCase)
{
    const std::pair<std::string, bool> cases[] = {
        {"Game.ZIP", true},    {"x.tar.xz", true},   {"a.7z", true},       {"b.RAR", true},
        {"c.tar", true},       {"d.tgz", true},      {"e.tar.gz", true},   {"f.txz", true},
        {"g.gz", true},        {"h.xz", true},       {"disc.iso", true},   {"/games/pack.zip", true},
        {"archive.zipx", false}, {"readme.txt", false}, {"7z", false},     {".7z", true},
        {"", false},           {"zip", false},       {"a.zip.txt", false}, {"iso", false},
    };
    for (const auto& [name, archive] : cases) {
        EXPECT_EQ(orvex::is_archive_name(name), archive) << name;
    }
    EXPECT_TRUE(orvex::archives_supported());
}

}  // namespace
