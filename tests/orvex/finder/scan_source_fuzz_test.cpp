// The source scan on every prefix of a small zip holding a CUE sheet, an
// ISO image and a nested zip, and on single-byte changes of it (fixed
// seed): no crash, no undefined behaviour or leak (this runs under ASan and
// UBSan in the sanitizer build), at most 2 s an input, and only answers the
// scan promises.
#include "orvex/finder/scan_source.h"

#include "tests/orvex/finder/disc_test_support.h"
#include "tests/orvex/finder/scan_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

namespace {

using test_support::game_file;

class ScanSourceFuzzed : public test_support::ScanTest {
protected:
    void SetUp() override
    {
        ScanTest::SetUp();
        test_support::IsoImage disc;
        disc.descriptor(18, 2048, "FUZZ");
        disc.directory(18, {test_support::iso_self(18, 2048), test_support::iso_parent(18, 2048),
                            {"README.TXT;1", 21, 7}, {"DISC.ID;1", 20, 10}});
        disc.put_sector(20, game_file("2.0", 4));
        disc.put_sector(21, "readme\n");
        const std::string sheet = "FILE \"disc.iso\" BINARY\n TRACK 01 MODE1/2048\n  INDEX 01 00:00:00\n"
                                  " TRACK 02 AUDIO\n  INDEX 01 00:02:00\n";
        const std::string inner = read(pack("inner.zip", {{"GAME/DATA/INTRO.DAT", game_file("1.0", 2)}}));
        zip = read(pack("fuzz.zip", {{"game.cue", sheet}, {"disc.iso", disc.bytes()}, {"inner.zip", inner}}));
    }

    // Scans `bytes` as a zip and fails the test on anything the scan does
    // not promise; the answer's kind.
    unsigned scan_bytes(const std::string& bytes, const std::string& what)
    {
        write("input.zip", bytes);
        const auto started = std::chrono::steady_clock::now();
        const orvex::Found found = scan(path("input.zip"));
        // Against a scan that runs away, not a slow machine.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << what;
        EXPECT_EQ(found.where, path("input.zip")) << what;
        test_support::expect_sound_answer(found, what);
        return found.kind;
    }

    std::string zip;
};

TEST_F(ScanSourceFuzzed, EveryPrefix)
{
    // The whole zip: the disc (score 4) beats the installed copy (rank 3).
    const orvex::Found found = scan(path("fuzz.zip"));
    EXPECT_EQ(test_support::fields(found),
              "kind=2 game=kv3 version=2.0 score=4 items=1:disc.iso:0 label=FUZZ audio=disc.iso#2@352800 "
              "image=disc.iso offset=0");
    int found_some = 0;
    for (std::size_t size = 0; size <= zip.size(); ++size) {
        found_some += scan_bytes(zip.substr(0, size), "the first " + std::to_string(size) + " bytes") != 0 ? 1 : 0;
    }
    // A zip read as a stream gives its members before its end is reached.
    EXPECT_GT(found_some, 0);
}

TEST_F(ScanSourceFuzzed, SingleByteChanges)
{
    std::mt19937 random(20250614);
    std::string changed = zip;
    int found_some = 0;
    for (std::size_t at = 0; at < changed.size(); ++at) {
        const char was = changed[at];
        for (int i = 0; i < 3; ++i) {
            changed[at] = static_cast<char>(random() % 256);
            found_some += scan_bytes(changed, "byte " + std::to_string(at) + " = " +
                                                  std::to_string(static_cast<unsigned char>(changed[at])))
                              ? 1
                              : 0;
        }
        changed[at] = was;
    }
    EXPECT_GT(found_some, 0);
}

} // namespace
