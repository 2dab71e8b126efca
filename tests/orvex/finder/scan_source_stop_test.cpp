// The source scan stopped part way: by a cancel through its progress
// callback, between members, inside a streamed one and while it passes over
// one that unpacks to far more than it packs, and by an exception from a
// check hook or the callback, which passes out with every archive, image
// and file closed (the sanitizer build shows any leak).
#include "orvex/finder/scan_source.h"

#include "tests/orvex/finder/heap_use.h"
#include "tests/orvex/finder/scan_test_support.h"
#include "tests/support/open_descriptors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using test_support::Files;
using test_support::game_file;

// Every progress call of a scan: its fraction and name.
struct Calls {
    std::vector<double> fractions;
    std::vector<std::string> names;

    void expect_sound(const std::string& what) const
    {
        for (std::size_t i = 0; i < fractions.size(); ++i) {
            EXPECT_GE(fractions[i], 0.0) << what << ", call " << i;
            EXPECT_LE(fractions[i], 1.0) << what << ", call " << i;
            if (i > 0) {
                EXPECT_GE(fractions[i], fractions[i - 1]) << what << ": the fraction fell at call " << i;
            }
        }
    }
};

class ScanSourceStop : public test_support::ScanTest {
protected:
    // 6 MiB that do not compress, so that a nested archive holding them is
    // read in many pieces.
    static std::string noise()
    {
        std::string bytes(6u << 20, '\0');
        std::uint64_t state = 0x9e3779b97f4a7c15ull;
        for (char& byte : bytes) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            byte = static_cast<char>(state);
        }
        return bytes;
    }

    // An archive (.tar.xz or .tgz) whose first member, zeros.dat, unpacks
    // to `chunks` times 64 MiB of zeros, followed by after/data/intro.dat
    // holding the game's file. The stream is one compressed stream per
    // piece, one after the other, as xz and gzip allow: 64 MiB of zeros are
    // packed once, and the archive is as quick to make as to write.
    std::string zeros_archive(const std::string& name, int chunks)
    {
        test_support::run_tool(
            {"python3", "-c",
             "import gzip, io, lzma, sys, tarfile\n"
             "out, chunks, after = sys.argv[1], int(sys.argv[2]), sys.argv[3].encode()\n"
             "pack = (lambda b: lzma.compress(b, preset=0)) if out.endswith('.xz')"
             " else (lambda b: gzip.compress(b, 9))\n"
             "zeros = pack(bytes(64 << 20))\n"
             "info = tarfile.TarInfo('zeros.dat'); info.size = chunks * (64 << 20)\n"
             "rest = io.BytesIO()\n"
             "with tarfile.open(fileobj=rest, mode='w', format=tarfile.GNU_FORMAT) as t:\n"
             "    game = tarfile.TarInfo('after/data/intro.dat'); game.size = len(after)\n"
             "    t.addfile(game, io.BytesIO(after))\n"
             "with open(out, 'wb') as f:\n"
             "    f.write(pack(info.tobuf(tarfile.GNU_FORMAT)))\n"
             "    for _ in range(chunks):\n"
             "        f.write(zeros)\n"
             "    f.write(pack(rest.getvalue()))\n",
             path(name), std::to_string(chunks), game_file("1.0", 2)},
            path(""));
        return path(name);
    }
};

TEST_F(ScanSourceStop, ACancelOnTheThirdMemberEndsTheScanBeforeItsContent)
{
    const Files members = {{"one/data/intro.dat", "an old save"},
                           {"two/data/intro.dat", game_file("1.0", 2)},
                           {"three/data/intro.dat", game_file("1.0", 9)},
                           {"four/data/intro.dat", game_file("1.0", 9)}};
    for (const std::string name : {"four.zip", "four.7z", "four.tar.xz"}) {
        const std::string archive = pack(name, members);
        *calls = 0;
        Calls seen;
        const orvex::Found found = scan(archive, [&](double fraction, const std::string& member) {
            seen.fractions.push_back(fraction);
            seen.names.push_back(member);
            return seen.names.size() < 3;
        });
        EXPECT_EQ(test_support::fields(found), "kind=0 cancelled") << name;
        EXPECT_EQ(found.where, archive) << name;
        ASSERT_EQ(seen.names.size(), 3u) << name;
        // The report so far, though the best find is dropped. A 7z has an
        // order of its own.
        std::string report;
        for (std::size_t i = 0; i < 2; ++i) {
            const std::string folder = seen.names[i].substr(0, seen.names[i].find('/') + 1);
            report += folder == "one/" ? "  one/data/intro.dat: not a Korvath 3 file\n"
                                       : "  an installed copy at " + folder + "\n";
        }
        EXPECT_EQ(found.report, report) << name;
        EXPECT_EQ(*calls, 2) << name;
        seen.expect_sound(name);
        test_support::expect_sound_answer(found, name);
    }
}

TEST_F(ScanSourceStop, ALongMemberReportsAsItIsReadAndCanBeCancelledThere)
{
    const std::string inner =
        read(pack("inner.zip", {{"noise.dat", noise()}, {"GAME/DATA/INTRO.DAT", game_file("1.0", 2)}}));
    for (const std::string name : {"outer.zip", "outer.tar.xz"}) {
        const std::string archive = pack(name, {{"readme.txt", "read me"}, {"inner.zip", inner}});

        Calls whole;
        const orvex::Found found = scan(archive, [&](double fraction, const std::string& member) {
            whole.fractions.push_back(fraction);
            whole.names.push_back(member);
            return true;
        });
        EXPECT_EQ(test_support::fields(found), "kind=1 game=kv3 version=1.0 score=2 items=0:inner.zip:16 inner=GAME/")
            << name;
        // The outer members, the inner ones, and reports under inner.zip's
        // name while its 6 MiB stream is read.
        EXPECT_EQ(std::count(whole.names.begin(), whole.names.end(), "readme.txt"), 1) << name;
        EXPECT_EQ(std::count(whole.names.begin(), whole.names.end(), "noise.dat"), 1) << name;
        EXPECT_EQ(std::count(whole.names.begin(), whole.names.end(), "GAME/DATA/INTRO.DAT"), 1) << name;
        EXPECT_GE(std::count(whole.names.begin(), whole.names.end(), "inner.zip"), 2) << name;
        whole.expect_sound(name);
        EXPECT_GT(whole.fractions.back(), 0.5) << name;

        // Cancelled at the first report from inside the stream.
        *calls = 0;
        Calls cut;
        const orvex::Found cancelled = scan(archive, [&](double fraction, const std::string& member) {
            cut.fractions.push_back(fraction);
            cut.names.push_back(member);
            return std::count(cut.names.begin(), cut.names.end(), "inner.zip") < 2;
        });
        EXPECT_EQ(test_support::fields(cancelled), "kind=0 cancelled") << name;
        EXPECT_EQ(cancelled.report, "  into inner.zip\n") << name;
        EXPECT_EQ(*calls, 0) << name;
        EXPECT_EQ(cut.names.back(), "inner.zip") << name;
        EXPECT_EQ(std::count(cut.names.begin(), cut.names.end(), "GAME/DATA/INTRO.DAT"), 0) << name;
        cut.expect_sound(name);
    }
}

// Passing over zeros.dat unpacks it. Before, next() did that with no
// progress call, for about 30 s on the tar.xz (16 GiB of zeros in 2.5 MB)
// and 6 s on the tgz (16 GiB in 16 MB), and the CANCEL pressed as it began
// was heard only after it.
TEST_F(ScanSourceStop, ACancelIsHeardWhileAMemberThatUnpacksIsPassedOver)
{
    using Clock = std::chrono::steady_clock;
    struct Case {
        std::string name;
        int chunks;
    };
    for (const Case& c : {Case{"zeros.tar.xz", 256}, Case{"zeros.tgz", 256}}) {
        const std::string archive = zeros_archive(c.name, c.chunks);
        *calls = 0;
        Calls seen;
        test_support::HeapPeak peak;
        // The player presses CANCEL as zeros.dat begins.
        std::optional<Clock::time_point> pressed;
        const orvex::Found found = scan(archive, [&](double fraction, const std::string& member) {
            peak.sample();
            seen.fractions.push_back(fraction);
            seen.names.push_back(member);
            if (!pressed && member == "zeros.dat") {
                pressed = Clock::now();
                return true;
            }
            return !pressed;
        });
        ASSERT_TRUE(pressed) << c.name;
        const double answered_s = std::chrono::duration<double>(Clock::now() - *pressed).count();
        peak.sample();
        std::printf("%s: the cancel was answered in %.3f s; the heap grew by at most %.1f MiB\n", c.name.c_str(),
                    answered_s, static_cast<double>(peak.most_bytes()) / (1 << 20));
        EXPECT_LT(answered_s, 2.0) << c.name;
        EXPECT_LT(peak.most_bytes(), 64u << 20) << c.name;
        EXPECT_EQ(test_support::fields(found), "kind=0 cancelled") << c.name;
        // Heard at the first report from inside zeros.dat, not at the member
        // after it, which is never read.
        EXPECT_EQ(seen.names, (std::vector<std::string>{"zeros.dat", "zeros.dat"})) << c.name;
        EXPECT_EQ(*calls, 0) << c.name;
        seen.expect_sound(c.name);
    }
}

// A solid 7z unpacks what lies before a member in its block to reach it:
// zeros.dat passed over reports as it is read, and a cancel is heard there.
TEST_F(ScanSourceStop, PassingOverAMemberOfASolid7zReportsAndHearsACancel)
{
    write("seven/zeros.dat", std::string(64u << 20, '\0'));
    write("seven/after/data/intro.dat", game_file("1.0", 2));
    test_support::run_tool({"7z", "a", "-bd", "-bso0", "-bsp0", "-ms=on", "-mx=1", path("zeros.7z"), "zeros.dat",
                            "after"},
                           path("seven"));
    Calls whole;
    const orvex::Found found = scan(path("zeros.7z"), [&](double fraction, const std::string& member) {
        whole.fractions.push_back(fraction);
        whole.names.push_back(member);
        return true;
    });
    EXPECT_EQ(test_support::fields(found), "kind=1 game=kv3 version=1.0 score=2 inner=after/");
    // The member's call, then one every 4 MiB of the 64 MiB.
    EXPECT_GE(std::count(whole.names.begin(), whole.names.end(), "zeros.dat"), 10);
    whole.expect_sound("zeros.7z");

    Calls cut;
    const orvex::Found cancelled = scan(path("zeros.7z"), [&](double fraction, const std::string& member) {
        cut.fractions.push_back(fraction);
        cut.names.push_back(member);
        return std::count(cut.names.begin(), cut.names.end(), "zeros.dat") < 2;
    });
    EXPECT_EQ(test_support::fields(cancelled), "kind=0 cancelled");
    EXPECT_EQ(cut.names.back(), "zeros.dat");
    cut.expect_sound("zeros.7z");
}

TEST_F(ScanSourceStop, AThrowingHookOrCallbackPassesOutLeavingNothingOpen)
{
    const std::string cooked = disc({{"DISC.ID", game_file("2.0", 5)}});
    const std::string inner = read(pack("inner.zip", {{"noise.dat", noise()}, {"disc.iso", cooked}}));
    const std::string folder = stage({{"data/intro.dat", game_file("1.0", 1)}});
    const std::string image = stage({{"disc.iso", cooked}}) + "/disc.iso";
    const std::string nested = pack("nested.tar.xz", {{"inner.zip", inner}});
    const std::string member = pack("member.7z", {{"GAME/DATA/INTRO.DAT", game_file("1.0", 1)}});

    orvex::FileProbes throwing = probes;
    for (orvex::FileProbe& probe : throwing.probes) {
        probe.check = [](const std::vector<unsigned char>&) -> orvex::ProbeVerdict {
            throw std::runtime_error("the hook failed");
        };
    }
    const std::vector<int> open_before = kv3test::open_descriptors();
    struct Case {
        std::string what;
        std::string picked;
        // The progress call (counted from 1) that throws, and the name it
        // is given; 0: none throws.
        int throwing_call = 0;
        std::string throwing_name = {};
    };
    const std::vector<Case> cases = {
        {"a folder's file", folder},
        {"a disc image's file", image},
        {"a streamed image's file, two archives down", nested},
        {"a member's file", member},
        {"the progress call of the first member", member, 1, "GAME/DATA/INTRO.DAT"},
        // Called from inside libarchive, which reads the nested archive.
        {"a progress call inside a nested archive's stream", nested, 3, "inner.zip"},
    };
    for (const Case& c : cases) {
        int progress_calls = 0;
        const auto progress = [&](double, const std::string& name) -> bool {
            if (++progress_calls == c.throwing_call) {
                EXPECT_EQ(name, c.throwing_name) << c.what;
                throw std::runtime_error("the callback failed");
            }
            return true;
        };
        try {
            orvex::scan_source(c.picked, throwing, progress);
            ADD_FAILURE() << c.what << ": nothing was thrown";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.throwing_call > 0 ? "the callback failed" : "the hook failed") << c.what;
        }
        EXPECT_EQ(kv3test::open_descriptors(), open_before) << c.what;
    }
}

} // namespace
