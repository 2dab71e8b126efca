// The ISO 9660 stream probe over images of the tests' ISO writer and over
// xorriso's images read as members of real zip, 7z and tar.xz archives.
#include "orvex/finder/private/iso_stream_probe.h"

#include "orvex/archive/archive_reader.h"

#include "tests/orvex/finder/disc_test_support.h"
#include "tests/orvex/finder/iso_stream_probe_test_support.h"
#include "tests/orvex/finder/stream_test_support.h"
#include "tests/support/folder_fixture.h"
#include "tests/support/raw_sectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using test_support::IsoImage;
using test_support::IsoRecord;
using test_support::iso_parent;
using test_support::iso_self;
using test_support::pattern_bytes;

// The bytes a plain stream serves when the probe reads only its head and no file, as the no-match
// and too-large cases below expect.
constexpr std::size_t kHeadBytes = 39984;

using test_support::Probe;
using test_support::Probed;

// Serves a shared copy of `stream` in pieces of at most `piece` bytes, with no early stop, so the
// stream simply ends after its last byte.
Probed probe(const std::string& stream, const std::vector<Probe>& probes, std::size_t piece = 1 << 20)
{
    return test_support::probe_stream(stream, probes, piece);
}

// Built once and kept static, so every caller compares against the same 5,000 bytes.
const std::string& setup_exe()
{
    static const std::string bytes = pattern_bytes(5000, 11);
    return bytes;
}

// A disc labelled `label` whose root (sector 18) holds `records` after its
// dot records; SETUP.EXE's 5,000 bytes lie at sector 300, followed in their
// last sector by bytes that are not the file's.
std::string disc_with(const std::vector<IsoRecord>& records, const std::string& label = "GAME",
                      std::uint32_t root = 18)
{
    // The two dot records come first and point at the root itself with 2,048 bytes, as the
    // descriptor does.
    IsoImage disc;
    std::vector<IsoRecord> all = {iso_self(root, 2048), iso_parent(root, 2048)};
    all.insert(all.end(), records.begin(), records.end());
    disc.descriptor(root, 2048, label);
    disc.directory(root, all);
    // 5,012 bytes fill sectors 300 to 302 (2,048 + 2,048 + 916), so the 12 trailing bytes sit in
    // the file's last sector, past its 5,000th byte.
    disc.put_sector(300, setup_exe() + "NOT THE FILE");
    // Gives the stream a sector after the file's last, so a probe that reads on past 302 would
    // show in the served count.
    disc.put_sector(303, "after the file");
    return disc.bytes();
}

// Sector 300 and 5,000 bytes match disc_with's layout; the probe allows up to 10,000 bytes, so the
// file fits.
const IsoRecord kSetup = {"SETUP.EXE;1", 300, 5000};
const Probe kSetupProbe = {"setup.exe", 10000};

TEST(IsoStreamProbe, EdgeCases)
{
    const std::string disc = disc_with({kSetup});
    // Only sector 20 is written, so sector 16 holds no descriptor.
    IsoImage no_descriptor;
    no_descriptor.put_sector(20, "no descriptor");
    IsoImage long_root;
    {
        // Sixty extra records on top of the dot records and SETUP.EXE push the listing past one
        // sector; the length `directory` returns is what the descriptor then gives the root.
        std::vector<IsoRecord> records = {iso_self(18, 4096), iso_parent(18, 4096)};
        for (int i = 0; i < 60; ++i) {
            records.push_back({"FILE" + std::to_string(1000 + i) + ".DAT;1", 400, 1});
        }
        records.push_back(kSetup);
        const std::uint32_t length = long_root.directory(18, records);
        long_root.descriptor(18, length, "LONG");
        long_root.put_sector(300, setup_exe());
    }
    // Byte 15 is the mode byte of the first raw sector's header; the case below still expects the
    // Mode 1 data offset of 16.
    std::string mode_7 = kv3test::raw_sectors(disc, 1);
    mode_7[15] = 7;
    // Roots that lie where the stream has passed: the descriptor's own
    // sector, and sector 0.
    IsoImage root_16;
    // No directory is written for these roots; each points at a sector the stream has already
    // passed when the descriptor is read.
    root_16.descriptor(16, 2048, "GAME");
    root_16.put_sector(300, setup_exe());
    // A copy keeps sector 300 and then moves the root to sector 0.
    IsoImage root_0 = root_16;
    root_0.descriptor(0, 2048, "GAME");
    IsoImage empty_root = root_16;
    // The descriptor gives the root 0 bytes while sector 18 still lists SETUP.EXE, so any match
    // there has to come from reading a root it was told is empty.
    empty_root.descriptor(18, 0, "GAME");
    empty_root.directory(18, {kSetup});

    // `expected` is Probed::line()'s form, and `bytes` is what the probe must hand back.
    struct Case {
        const char* what;
        std::string stream;
        std::vector<Probe> probes;
        std::string expected;
        std::string bytes;
    };
    // Worked sizes: a raw sector is 2,352 bytes, so 2,351 leaves everything cleared, while 2,352
    // is enough to report raw with offset 16 but not an ISO. Plain sector 16 starts at 32,768, so
    // 32,774 and 32,775 bytes end 6 and 7 bytes into the descriptor; both are still cleared. In
    // the case with two matches, probe=1 is kSetupProbe, because SETUP.EXE is listed first.
    const std::vector<Case> cases = {
        {"raw, under one sector", kv3test::raw_sectors(disc, 1).substr(0, 2351), {kSetupProbe}, "cleared", ""},
        {"plain, under one sector", disc.substr(0, 2351), {kSetupProbe}, "cleared", ""},
        {"empty", "", {kSetupProbe}, "cleared", ""},
        {"one raw sector", kv3test::raw_sectors(disc, 1).substr(0, 2352), {kSetupProbe},
         "iso=0 raw=1/16 label=[] probe=none bytes=0", ""},
        {"plain of 32,774 bytes", disc.substr(0, 32774), {kSetupProbe}, "cleared", ""},
        {"plain of exactly 32,775 bytes", disc.substr(0, 32775), {kSetupProbe}, "cleared", ""},
        {"plain without CD001", no_descriptor.bytes(), {kSetupProbe}, "cleared", ""},
        {"raw without CD001", kv3test::raw_sectors(no_descriptor.bytes(), 2), {kSetupProbe},
         "iso=0 raw=1/24 label=[] probe=none bytes=0", ""},
        {"plain", disc, {kSetupProbe}, "iso=1 raw=0/0 label=[GAME] probe=0 bytes=5000", setup_exe()},
        {"raw Mode 1", kv3test::raw_sectors(disc, 1), {kSetupProbe}, "iso=1 raw=1/16 label=[GAME] probe=0 bytes=5000",
         setup_exe()},
        {"raw Mode 2", kv3test::raw_sectors(disc, 2), {kSetupProbe}, "iso=1 raw=1/24 label=[GAME] probe=0 bytes=5000",
         setup_exe()},
        {"raw of mode byte 7", mode_7, {kSetupProbe}, "iso=1 raw=1/16 label=[GAME] probe=0 bytes=5000", setup_exe()},
        {"a label of 32 spaces", disc_with({kSetup}, ""), {kSetupProbe},
         "iso=1 raw=0/0 label=[] probe=0 bytes=5000", setup_exe()},
        {"only spaces are cut from a label", disc_with({kSetup}, "A B\t"), {kSetupProbe},
         "iso=1 raw=0/0 label=[A B\t] probe=0 bytes=5000", setup_exe()},
        {"a probe in capitals", disc, {{"SETUP.EXE", 10000}}, "iso=1 raw=0/0 label=[GAME] probe=none bytes=0", ""},
        {"no probe", disc, {}, "iso=1 raw=0/0 label=[GAME] probe=none bytes=0", ""},
        {"a name without a version, and one with two",
         disc_with({{"SETUP.EXE", 300, 5000}}), {kSetupProbe}, "iso=1 raw=0/0 label=[GAME] probe=0 bytes=5000",
         setup_exe()},
        {"a name cut at its first ';'", disc_with({{"SETUP.EXE;1;2", 300, 5000}}), {kSetupProbe},
         "iso=1 raw=0/0 label=[GAME] probe=0 bytes=5000", setup_exe()},
        {"a file at 17 behind a root at 20", disc_with({{"SETUP.EXE;1", 17, 5000}}, "GAME", 20), {kSetupProbe},
         "iso=1 raw=0/0 label=[GAME] probe=none bytes=0", ""},
        {"a file in the root's own sector", disc_with({{"SETUP.EXE;1", 18, 100}}), {kSetupProbe},
         "iso=1 raw=0/0 label=[GAME] probe=none bytes=0", ""},
        {"an empty file lies anywhere", disc_with({{"SETUP.EXE;1", 5, 0}}), {kSetupProbe},
         "iso=1 raw=0/0 label=[GAME] probe=0 bytes=0", ""},
        {"a file as large as allowed", disc_with({kSetup}), {{"setup.exe", 5000}},
         "iso=1 raw=0/0 label=[GAME] probe=0 bytes=5000", setup_exe()},
        {"a too-large match ends the walk", disc_with({{"BIG.DAT;1", 320, 20000}, kSetup}),
         {{"big.dat", 10000}, kSetupProbe}, "iso=1 raw=0/0 label=[GAME] probe=none bytes=0", ""},
        {"two matches: the first record wins", disc_with({kSetup, {"README.;1", 320, 7}}),
         {{"readme.", 100}, kSetupProbe}, "iso=1 raw=0/0 label=[GAME] probe=1 bytes=5000", setup_exe()},
        {"a match at sector 0 is passed over", disc_with({{"SETUP.EXE;1", 0, 10}, kSetup}), {kSetupProbe},
         "iso=1 raw=0/0 label=[GAME] probe=0 bytes=5000", setup_exe()},
        {"a directory is taken like a file", disc_with({{"SETUP.EXE", 300, 2048, true}}), {kSetupProbe},
         "iso=1 raw=0/0 label=[GAME] probe=0 bytes=2048", setup_exe().substr(0, 2048)},
        {"the match in the root's second sector", long_root.bytes(), {kSetupProbe},
         "iso=1 raw=0/0 label=[LONG] probe=0 bytes=5000", setup_exe()},
        {"a root at sector 16", root_16.bytes(), {kSetupProbe}, "iso=1 raw=0/0 label=[GAME] probe=none bytes=0", ""},
        {"a root at sector 0", root_0.bytes(), {kSetupProbe}, "iso=1 raw=0/0 label=[GAME] probe=none bytes=0", ""},
        {"a root of 0 bytes", empty_root.bytes(), {kSetupProbe}, "iso=1 raw=0/0 label=[GAME] probe=none bytes=0",
         ""},
    };
    // Each case checks the summary, the exact bytes read, and that the stream was never asked
    // again after it ended.
    for (const Case& c : cases) {
        const Probed probed = probe(c.stream, c.probes);
        EXPECT_EQ(probed.line(), c.expected) << c.what;
        EXPECT_EQ(probed.bytes(), c.bytes) << c.what;
        EXPECT_EQ(probed.calls_after_stop, 0) << c.what;
    }
}

TEST(IsoStreamProbe, TheLastSectorOfAFileGivesOnlyWhatIsLeft)
{
    // 5,000 bytes over sectors 300 to 302: 2,048, 2,048 and 904.
    const Probed probed = probe(disc_with({kSetup}), {kSetupProbe});
    ASSERT_EQ(probed.bytes().size(), 5000u);
    // The first 4,096 bytes are two whole sectors; the rest must be the file's last 904 bytes, not
    // the "NOT THE FILE" text that follows them in sector 302.
    EXPECT_EQ(probed.bytes().substr(4096), setup_exe().substr(4096, 904));
}

TEST(IsoStreamProbe, ReadsNoFurtherThanItNeeds)
{
    // Sector counts the stream must give, beyond which nothing is read.
    const std::string disc = disc_with({kSetup});
    struct Case {
        const char* what;
        std::string stream;
        std::vector<Probe> probes;
        std::size_t served;
    };
    // Worked counts: reading through sector 302 serves 303 × 2,048 = 620,544 plain bytes or 303 ×
    // 2,352 = 712,656 raw ones. A raw stream with no match stops after the root's sector 18, at 19
    // × 2,352 = 44,688 bytes.
    const std::vector<Case> cases = {
        {"plain, to the file's last sector", disc, {kSetupProbe}, 303 * 2048},
        {"raw, to the file's last sector", kv3test::raw_sectors(disc, 1), {kSetupProbe}, 303 * 2352},
        {"plain, no match: the head only", disc, {{"none", 10}}, kHeadBytes},
        {"raw, no match: the root's sector", kv3test::raw_sectors(disc, 2), {{"none", 10}}, 19 * 2352},
        {"plain, too large: the head only", disc, {{"setup.exe", 10}}, kHeadBytes},
    };
    for (const Case& c : cases) {
        // Pieces of 1,000 bytes do not divide a sector, so reads straddle piece edges; the served
        // count must be the same either way.
        for (const std::size_t piece : {std::size_t{1} << 20, std::size_t{1000}}) {
            const Probed probed = probe(c.stream, c.probes, piece);
            EXPECT_EQ(probed.served, c.served) << c.what << ", pieces of " << piece;
        }
    }
}

// The folder fixture provides write, read and path over a scratch folder.
class IsoStreamMembers : public test_support::FolderTest {};

TEST_F(IsoStreamMembers, XorrisoImagesInArchivesGiveOneResultInAnyPieces)
{
    // 70,000 bytes span many sectors but stay under the 100,000-byte bound of the setup.exe probe
    // below.
    const std::string setup = pattern_bytes(70000, 5);
    write("disc/setup.exe", setup);
    write("disc/readme.txt", "readme\n");
    write("disc/data/map.dat", pattern_bytes(30000, 6));
    std::filesystem::create_directory(path("images"));
    // One image without extensions and one with Joliet and Rock Ridge (-J -R), both labelled
    // GAMEDISC, so the expected label is the same for every member.
    test_support::run_tool({"xorriso", "-as", "mkisofs", "-quiet", "-V", "GAMEDISC", "-o", path("images/plain.iso"),
                            "disc"},
                           path(""));
    test_support::run_tool({"xorriso", "-as", "mkisofs", "-quiet", "-J", "-R", "-V", "GAMEDISC", "-o",
                            path("images/jr.iso"), "disc"},
                           path(""));
    // What the probe must report for a member: whether it is raw, and the data offset inside each
    // sector.
    struct Member {
        std::string name;
        bool raw;
        int data_offset;
    };
    std::vector<Member> members;
    // Each image is stored as is and as raw Mode 1 and Mode 2 sectors, giving six members whose
    // offsets are 0, 16 and 24.
    for (const char* image : {"plain", "jr"}) {
        const std::string cooked = read(path(std::string("images/") + image + ".iso"));
        members.push_back({std::string(image) + ".iso", false, 0});
        for (const int mode : {1, 2}) {
            const std::string name = std::string(image) + "-mode" + std::to_string(mode) + ".bin";
            write("images/" + name, kv3test::raw_sectors(cooked, mode));
            members.push_back({name, true, mode == 1 ? 16 : 24});
        }
    }
    // Each tool runs inside images/, so member names are relative; some may carry a leading "./",
    // which the name match below accepts.
    test_support::run_tool({"zip", "-qr", path("discs.zip"), "."}, path("images"));
    test_support::run_tool({"7z", "a", "-bd", "-bso0", "-bsp0", path("discs.7z"), "."}, path("images"));
    test_support::run_tool({"bsdtar", "-cJf", path("discs.tar.xz"), "."}, path("images"));

    // missing.dat is on no image; setup.exe is, and fits its bound.
    const std::vector<orvex::FileProbe> probes = {{1, "missing.dat", 100, {}}, {1, "setup.exe", 100000, {}}};
    // The probe answers with one of these pointers, so the check below compares by address with
    // &probes[1].
    const std::vector<const orvex::FileProbe*> pointers = {&probes[0], &probes[1]};
    for (const char* archive_name : {"discs.zip", "discs.7z", "discs.tar.xz"}) {
        // One-byte pieces make every read cross a piece edge; the result must not change.
        for (const unsigned long piece : {1ul, 7ul, 65536ul}) {
            // The reader only moves forward, so every pass reopens the archive.
            orvex::ArchiveReader archive;
            ASSERT_TRUE(archive.open_file(path(archive_name))) << archive.error;
            orvex::ArchiveReader::Entry entry;
            std::size_t seen = 0;
            while (archive.next(entry)) {
                if (entry.folder) {
                    continue;
                }
                const std::string what = std::string(archive_name) + " " + entry.name + " in pieces of " +
                                         std::to_string(piece);
                const auto member = std::find_if(members.begin(), members.end(), [&](const Member& m) {
                    return entry.name == m.name || entry.name == "./" + m.name;
                });
                ASSERT_NE(member, members.end()) << what;
                ++seen;
                // The entry's stream is cut into pieces of `piece` bytes before it reaches the
                // probe.
                const orvex::StreamDisc disc =
                    orvex::probe_iso_stream(test_support::in_pieces(archive.entry_stream(), piece), pointers);
                EXPECT_TRUE(disc.iso) << what;
                EXPECT_EQ(disc.raw, member->raw) << what;
                EXPECT_EQ(disc.data_offset, member->data_offset) << what;
                EXPECT_EQ(disc.label, "GAMEDISC") << what;
                EXPECT_EQ(disc.probe, &probes[1]) << what;
                EXPECT_TRUE(std::string(disc.bytes.begin(), disc.bytes.end()) == setup) << what;
            }
            // No read error, and all six members seen, so none was skipped or lost.
            EXPECT_TRUE(archive.error.empty()) << archive.error;
            EXPECT_EQ(seen, members.size()) << archive_name;
        }
    }
}

} // namespace
