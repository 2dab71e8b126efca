// The ISO 9660 stream probe on every prefix of a small image, plain and raw,
// and on single-byte changes (fixed seed) of its head, descriptor, root and
// file sectors: no crash, no undefined behaviour (this runs under ASan and
// UBSan in the sanitizer build), quick on each input, and only results the
// probe promises.
#include "orvex/finder/private/iso_stream_probe.h"

#include "tests/orvex/finder/disc_test_support.h"
#include "tests/orvex/finder/iso_stream_probe_test_support.h"
#include "tests/support/raw_sectors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using test_support::IsoImage;
using test_support::Probe;
using test_support::Probed;

const std::vector<Probe> kProbes = {{"readme.txt", 100}, {"setup.exe", 10000}};

// A disc whose root (sector 18) lists README.TXT (7 bytes at 21) and
// SETUP.EXE (3,000 bytes at 19 and 20).
IsoImage small_disc()
{
    IsoImage disc;
    disc.descriptor(18, 2048, "FUZZ");
    disc.directory(18, {test_support::iso_self(18, 2048), test_support::iso_parent(18, 2048),
                        {"README.TXT;1", 21, 7}, {"SETUP.EXE;1", 19, 3000}});
    disc.put_sector(19, test_support::pattern_bytes(3000, 9));
    disc.put_sector(21, "readme\n");
    return disc;
}

// Probes the first `size` bytes of `stream` and fails the test on anything
// the probe does not promise; whether it read a file.
bool check(const std::shared_ptr<const std::string>& stream, std::size_t size, const std::string& what)
{
    const auto started = std::chrono::steady_clock::now();
    const Probed probed = test_support::probe_stream(stream, kProbes, 1 << 20, size);
    // Against a probe that runs away, not a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << what;
    const orvex::StreamDisc& disc = probed.disc;
    EXPECT_EQ(probed.calls_after_stop, 0) << what;
    EXPECT_LE(probed.served, size) << what;
    EXPECT_TRUE(disc.raw ? disc.data_offset == 16 || disc.data_offset == 24 : disc.data_offset == 0) << what;
    if (!disc.iso) {
        EXPECT_TRUE(disc.label.empty()) << what;
        EXPECT_EQ(disc.probe, nullptr) << what;
    }
    EXPECT_LE(disc.label.size(), 32u) << what;
    if (disc.probe == nullptr) {
        EXPECT_TRUE(disc.bytes.empty()) << what;
        return false;
    }
    EXPECT_NE(probed.line().find("probe="), std::string::npos);
    EXPECT_EQ(probed.line().find("probe=foreign"), std::string::npos) << what;
    EXPECT_LE(disc.bytes.size(), disc.probe->largest) << what;
    return true;
}

// Bytes that steer a probe somewhere new: lengths, flags, name ends, a
// capital, the sync pattern's bytes and the ends of a byte's range.
const unsigned char kTokens[] = {0x00, 0x01, 0x02, 0x21, 0x22, 0x2E, 0x3B, 0x53, 0x7F, 0x80, 0xFF};

TEST(IsoStreamProbeFuzzed, EveryPrefixPlainAndRaw)
{
    const std::string plain = small_disc().bytes();
    // Mode 2 differs from Mode 1 only in the data offset.
    for (const int form : {0, 1}) {
        const auto stream =
            std::make_shared<const std::string>(form == 0 ? plain : kv3test::raw_sectors(plain, form));
        int read = 0;
        for (std::size_t size = 0; size <= stream->size(); ++size) {
            read += check(stream, size, "form " + std::to_string(form) + ", the first " + std::to_string(size) +
                                            " bytes")
                        ? 1
                        : 0;
        }
        // README.TXT is listed first and read once its sector is whole.
        const std::size_t sector = form == 0 ? 2048 : 2352;
        EXPECT_EQ(static_cast<std::size_t>(read), stream->size() + 1 - 22 * sector) << form;
    }
}

TEST(IsoStreamProbeFuzzed, SingleByteChanges)
{
    const std::string plain = small_disc().bytes();
    std::mt19937 random(20250612);
    for (const int form : {0, 1}) {
        auto changed = std::make_shared<std::string>(form == 0 ? plain : kv3test::raw_sectors(plain, form));
        std::string& stream = *changed;
        const std::size_t sector = form == 0 ? 2048 : 2352;
        // The first sector's sync and header, the descriptor, the root and
        // the files, whole sectors with their raw headers.
        std::vector<std::pair<std::size_t, std::size_t>> spans = {{0, 16}, {16 * sector, 17 * sector},
                                                                   {18 * sector, 22 * sector}};
        int read = 0;
        int inputs = 0;
        for (const auto& [from, to] : spans) {
            for (std::size_t at = from; at < to; ++at) {
                const char was = stream[at];
                for (int i = 0; i < 3; ++i) {
                    stream[at] = static_cast<char>(i == 0 ? random() % 256 : kTokens[random() % sizeof kTokens]);
                    read += check(changed, stream.size(), "form " + std::to_string(form) + ", byte " + std::to_string(at) + " = " +
                                              std::to_string(static_cast<unsigned char>(stream[at])))
                                ? 1
                                : 0;
                    ++inputs;
                }
                stream[at] = was;
            }
        }
        // Most changes hit bytes the probe does not look at.
        EXPECT_GT(read, inputs / 2) << form;
        EXPECT_LT(read, inputs) << form;
    }
}

} // namespace
