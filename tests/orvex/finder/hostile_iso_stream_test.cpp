// The ISO 9660 stream probe on streams made to hurt it: directory records
// that run past their sector, numbers at their largest, roots where the
// stream has passed, and streams that end or fail at every stage. Each ends
// with the fields settled so far; nothing is read past a buffer (the
// sanitizer build shows it) and an ended stream is not asked again.
#include "orvex/finder/private/iso_stream_probe.h"

#include "tests/orvex/finder/disc_test_support.h"
#include "tests/orvex/finder/iso_stream_probe_test_support.h"
#include "tests/support/raw_sectors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using test_support::IsoImage;
using test_support::IsoRecord;
using test_support::Probe;
using test_support::Probed;
using test_support::iso_parent;
using test_support::iso_self;
using test_support::probe_stream;
using kv3test::iso_record_bytes;

const std::string& setup_exe()
{
    static const std::string bytes = test_support::pattern_bytes(5000, 21);
    return bytes;
}

const IsoRecord kSetup = {"SETUP.EXE;1", 300, 5000};
const std::vector<Probe> kProbes = {{"setup.exe", 10000}};

// Records that fill `bytes` of a sector, each at most 254 bytes; `bytes` is
// even and at least 34.
std::string filler(std::size_t bytes)
{
    std::string records;
    for (int i = 0; records.size() < bytes; ++i) {
        const std::size_t left = bytes - records.size();
        const std::size_t size = left > 254 + 34 ? 254 : (left > 254 ? left - 34 : left);
        records += iso_record_bytes({"FILLER" + std::to_string(i) + ".DAT;1", 400, 1, false, static_cast<int>(size)});
    }
    return records;
}

// A disc labelled HOSTILE whose root takes sectors 18 and 19: `first` is the
// first sector's bytes after its dot records (cut at the sector's end), the
// second lists SETUP.EXE (5,000 bytes at sector 300) when `second_lists`.
std::string two_sector_root(const std::string& first, bool second_lists)
{
    IsoImage disc;
    disc.descriptor(18, 4096, "HOSTILE");
    std::string sector = iso_record_bytes(iso_self(18, 4096)) + iso_record_bytes(iso_parent(18, 4096)) + first;
    sector.resize(2048, '\0');
    disc.put_sector(18, sector);
    disc.put_sector(19, second_lists ? iso_record_bytes(kSetup) : std::string(1, '\0'));
    disc.put_sector(300, setup_exe());
    return disc.bytes();
}

TEST(HostileIsoStream, RecordsThatDoNotFitTheirSectorEndIt)
{
    const std::string setup = iso_record_bytes(kSetup);
    std::string name_past_record = setup;
    name_past_record[0] = 34;
    std::string name_past_sector = setup;
    name_past_sector[0] = 48;
    name_past_sector[32] = static_cast<char>(200);
    std::string short_record = setup;
    short_record[0] = 33;
    struct Case {
        const char* what;
        std::string first;
    };
    const std::vector<Case> cases = {
        // Dot records take 68 bytes; filler takes the sector to the byte.
        {"a record at byte 2040", filler(2040 - 68) + setup},
        {"a record of 8 bytes at byte 2040", filler(2040 - 68) + setup.substr(0, 7).insert(0, 1, '\x08')},
        {"a record whose name runs past the sector", filler(2000 - 68) + name_past_sector},
        {"a record whose length byte says 255 at byte 2000", filler(2000 - 68) + std::string(1, '\xFF') +
                                                                 setup.substr(1)},
        {"a record whose name runs past the record", name_past_record},
        {"a record of 33 bytes", short_record + setup},
        {"a record of 1 byte", std::string(1, '\x01') + setup},
    };
    for (const Case& c : cases) {
        for (const int form : {0, 1, 2}) {
            const std::string image = two_sector_root(c.first, false);
            const std::string stream = form == 0 ? image : kv3test::raw_sectors(image, form);
            const Probed probed = probe_stream(stream, kProbes);
            const std::string raw = form == 0 ? "0/0" : form == 1 ? "1/16" : "1/24";
            EXPECT_EQ(probed.line(), "iso=1 raw=" + raw + " label=[HOSTILE] probe=none bytes=0")
                << c.what << ", form " << form;
            // The root's next sector is still walked.
            const Probed next = probe_stream(two_sector_root(c.first, true), kProbes);
            EXPECT_EQ(next.line(), "iso=1 raw=0/0 label=[HOSTILE] probe=0 bytes=5000") << c.what;
            EXPECT_EQ(next.bytes(), setup_exe()) << c.what;
        }
    }
}

TEST(HostileIsoStream, NumbersAtTheirLargest)
{
    IsoImage huge_root;
    huge_root.descriptor(4'294'967'295u, 4'294'967'295u, "HUGE");
    huge_root.put_sector(40, "after");
    IsoImage far_file;
    far_file.descriptor(18, 2048, "FAR");
    far_file.directory(18, {iso_self(18, 2048), iso_parent(18, 2048), {"SETUP.EXE;1", 4'294'967'295u, 5000}});
    far_file.put_sector(40, "after");
    IsoImage huge_file;
    huge_file.descriptor(18, 2048, "HUGEFILE");
    huge_file.directory(18, {iso_self(18, 2048), iso_parent(18, 2048), {"SETUP.EXE;1", 300, 4'294'967'295u}});
    huge_file.put_sector(300, setup_exe());
    struct Case {
        const char* what;
        std::string stream;
        std::vector<Probe> probes;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a root at sector 4,294,967,295 of 4 GiB - 1 bytes", huge_root.bytes(), kProbes,
         "iso=1 raw=0/0 label=[HUGE] probe=none bytes=0"},
        {"the same raw", kv3test::raw_sectors(huge_root.bytes(), 1), kProbes,
         "iso=1 raw=1/16 label=[HUGE] probe=none bytes=0"},
        {"a file at sector 4,294,967,295", far_file.bytes(), kProbes, "iso=1 raw=0/0 label=[FAR] probe=none bytes=0"},
        // Memory follows what comes, not what the record claims.
        {"a file of 4 GiB - 1 bytes for a probe of any size", huge_file.bytes(), {{"setup.exe", UINT64_MAX}},
         "iso=1 raw=0/0 label=[HUGEFILE] probe=none bytes=0"},
        {"a file of 4 GiB - 1 bytes for a probe of 10,000", huge_file.bytes(), kProbes,
         "iso=1 raw=0/0 label=[HUGEFILE] probe=none bytes=0"},
    };
    for (const Case& c : cases) {
        const Probed probed = probe_stream(c.stream, c.probes);
        EXPECT_EQ(probed.line(), c.expected) << c.what;
        EXPECT_EQ(probed.calls_after_stop, 0) << c.what;
    }
}

TEST(HostileIsoStream, AStreamThatEndsOrFailsAtEveryStage)
{
    IsoImage disc;
    disc.descriptor(18, 2048, "GAME");
    disc.directory(18, {iso_self(18, 2048), iso_parent(18, 2048), kSetup});
    disc.put_sector(300, setup_exe());
    disc.put_sector(310, "after");
    struct Case {
        const char* what;
        // Where the stream stops: a sector and bytes into it.
        std::size_t sector;
        std::size_t into;
        std::string plain;
        std::string raw;
    };
    const std::vector<Case> cases = {
        {"at once", 0, 0, "cleared", "cleared"},
        {"in the head's first sector", 0, 1000, "cleared", "cleared"},
        {"in the head", 10, 0, "cleared", "iso=0 raw=1/16 label=[] probe=none bytes=0"},
        {"at sector 16", 16, 100, "cleared", "iso=0 raw=1/16 label=[] probe=none bytes=0"},
        {"just before sector 16 is whole", 16, 2047, "cleared", "iso=0 raw=1/16 label=[] probe=none bytes=0"},
        {"in the root", 18, 2000, "iso=1 raw=0/0 label=[GAME] probe=none bytes=0",
         "iso=1 raw=1/16 label=[GAME] probe=none bytes=0"},
        {"between the root and the file", 200, 0, "iso=1 raw=0/0 label=[GAME] probe=none bytes=0",
         "iso=1 raw=1/16 label=[GAME] probe=none bytes=0"},
        {"in the file", 301, 5, "iso=1 raw=0/0 label=[GAME] probe=none bytes=0",
         "iso=1 raw=1/16 label=[GAME] probe=none bytes=0"},
        {"in the file's last sector", 302, 903, "iso=1 raw=0/0 label=[GAME] probe=none bytes=0",
         "iso=1 raw=1/16 label=[GAME] probe=none bytes=0"},
        {"after the file", 303, 0, "iso=1 raw=0/0 label=[GAME] probe=0 bytes=5000",
         "iso=1 raw=1/16 label=[GAME] probe=0 bytes=5000"},
    };
    const std::string raw = kv3test::raw_sectors(disc.bytes(), 1);
    for (const Case& c : cases) {
        for (const long stop_value : {0L, -1L}) {
            for (const std::size_t piece : {std::size_t{1} << 20, std::size_t{777}}) {
                const std::string what = std::string(c.what) + (stop_value == 0 ? ", ending" : ", failing") +
                                         " in pieces of " + std::to_string(piece);
                // A raw sector's user data begin 16 bytes into it.
                const Probed plain =
                    probe_stream(disc.bytes(), kProbes, piece, c.sector * 2048 + c.into, stop_value);
                EXPECT_EQ(plain.line(), c.plain) << what;
                EXPECT_EQ(plain.calls_after_stop, 0) << what;
                const Probed cooked =
                    probe_stream(raw, kProbes, piece, c.sector * 2352 + (c.into > 0 ? 16 + c.into : 0), stop_value);
                EXPECT_EQ(cooked.line(), c.raw) << what;
                EXPECT_EQ(cooked.calls_after_stop, 0) << what;
            }
        }
    }
}

} // namespace
