// A test game for the source scan: its hooks accept a file that begins
// "KV3 " followed by the version and the score, and refuse anything else
// with a reason (or, for a file beginning "QUIET", without one). What a
// scan answered, in one line of the fields that differ from a new Found,
// the promises every answer keeps, and a fixture that makes archives and
// images with the real tools.
#ifndef TESTS_ORVEX_FINDER_SCAN_TEST_SUPPORT_H
#define TESTS_ORVEX_FINDER_SCAN_TEST_SUPPORT_H

#include "orvex/finder/file_probes.h"
#include "orvex/finder/found.h"
#include "orvex/finder/scan_source.h"

#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// The largest size of the test game's probe files.
inline constexpr std::uint64_t kProbeLargest = 4096;

// A file of the test game, as its hooks accept it.
inline std::string game_file(const std::string& version, int score)
{
    return "KV3 " + version + " " + std::to_string(score) + "\n";
}

// The test game's hook; `calls` counts its calls.
inline orvex::ProbeVerdict judge_game_file(const std::vector<unsigned char>& bytes, int& calls)
{
    ++calls;
    const std::string text(bytes.begin(), bytes.end());
    orvex::ProbeVerdict verdict;
    if (bytes.size() > kProbeLargest) {
        verdict.why_not = "it is too large";
    } else if (text.starts_with("KV3 ")) {
        std::istringstream words(text.substr(4));
        words >> verdict.version >> verdict.score;
        verdict.game = "kv3";
    } else if (!text.starts_with("QUIET")) {
        verdict.why_not = "not a Korvath 3 file";
    }
    return verdict;
}

// The test game: an installed copy's data/intro.dat, a disc's disc.id at
// its top, and the marker setup.exe. `calls` counts every hook call.
inline orvex::FileProbes game_probes(const std::shared_ptr<int>& calls)
{
    orvex::FileProbes probes;
    const auto hook = [calls](const std::vector<unsigned char>& bytes) { return judge_game_file(bytes, *calls); };
    probes.probes.push_back({0, "data/intro.dat", kProbeLargest, hook});
    probes.probes.push_back({1, "disc.id", kProbeLargest, hook});
    probes.markers.push_back("setup.exe");
    return probes;
}

// The fields of `found` that differ from a new Found, but `where` and
// `report`, as in "kind=1 game=kv3 version=1.2 score=3 inner=GAME/"; items
// are kind:name:data_offset, audio tracks file#track@offset.
inline std::string fields(const orvex::Found& found)
{
    std::ostringstream out;
    out << "kind=" << found.kind;
    if (!found.game.empty()) {
        out << " game=" << found.game;
    }
    if (!found.version.empty()) {
        out << " version=" << found.version;
    }
    if (found.score != 0) {
        out << " score=" << found.score;
    }
    for (std::size_t i = 0; i < found.items.size(); ++i) {
        const orvex::FoundItem& item = found.items[i];
        out << (i == 0 ? " items=" : ",") << item.kind << ':' << item.name << ':' << item.data_offset;
    }
    if (!found.inner_folder.empty()) {
        out << " inner=" << found.inner_folder;
    }
    if (found.direct) {
        out << " direct";
    }
    if (!found.label.empty()) {
        out << " label=" << found.label;
    }
    if (found.audio_tracks.size() != found.audio_files.size() ||
        found.audio_offsets.size() != found.audio_files.size()) {
        out << " audio lists of unequal lengths";
    } else {
        for (std::size_t i = 0; i < found.audio_files.size(); ++i) {
            out << (i == 0 ? " audio=" : ",") << found.audio_files[i] << '#' << found.audio_tracks[i] << '@'
                << found.audio_offsets[i];
        }
    }
    if (!found.image_member.empty()) {
        out << " image=" << found.image_member;
    }
    if (found.data_offset != 16) {
        out << " offset=" << found.data_offset;
    }
    if (found.raw) {
        out << " raw";
    }
    if (found.cancelled) {
        out << " cancelled";
    }
    return out.str();
}

// What every answer of scan_source keeps, whatever it was given.
inline void expect_sound_answer(const orvex::Found& found, const std::string& what)
{
    EXPECT_LE(found.kind, 2u) << what;
    if (found.kind == 0) {
        EXPECT_EQ(fields(found), found.cancelled ? "kind=0 cancelled" : "kind=0") << what;
    } else {
        EXPECT_FALSE(found.game.empty()) << what;
        EXPECT_FALSE(found.cancelled) << what;
    }
    EXPECT_EQ(found.audio_files.size(), found.audio_tracks.size()) << what;
    EXPECT_EQ(found.audio_files.size(), found.audio_offsets.size()) << what;
    // Lines of two spaces, text without control bytes, and a line feed.
    std::size_t at = 0;
    while (at < found.report.size()) {
        const std::size_t end = found.report.find('\n', at);
        ASSERT_NE(end, std::string::npos) << what << ": " << found.report;
        EXPECT_EQ(found.report.compare(at, 2, "  "), 0) << what << ": " << found.report;
        for (std::size_t i = at; i < end; ++i) {
            const auto byte = static_cast<unsigned char>(found.report[i]);
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << what << ": a control byte in the report";
        }
        at = end + 1;
    }
}

using Files = std::vector<std::pair<std::string, std::string>>;

// Makes the fixtures of the scan's tests with the real tools, and scans
// with the test game's probes.
class ScanTest : public FolderTest {
protected:
    // A fresh folder holding `files`; its path.
    std::string stage(const Files& files)
    {
        const std::string folder = "stage" + std::to_string(++staged_);
        std::filesystem::create_directories(path(folder));
        for (const auto& [name, bytes] : files) {
            write(folder + "/" + name, bytes);
        }
        return path(folder);
    }

    // The archive `name` (.zip, .7z or .tar.xz, made by zip, 7z or bsdtar)
    // holding `files` in their order; its path.
    std::string pack(const std::string& name, const Files& files)
    {
        const std::string folder = stage(files);
        std::vector<std::string> make;
        if (name.ends_with(".zip")) {
            make = {"zip", "-q", "-X", path(name)};
        } else if (name.ends_with(".7z")) {
            make = {"7z", "a", "-bd", "-bso0", "-bsp0", path(name)};
        } else {
            // The fastest level: the tests' noise does not compress anyway.
            make = {"bsdtar", "--options", "xz:compression-level=0", "-cJf", path(name)};
        }
        for (const auto& file : files) {
            make.push_back(file.first);
        }
        run_tool(make, folder);
        return path(name);
    }

    // An ISO 9660 image of `files` that xorriso makes, labelled KV3DISC.
    std::string disc(const Files& files)
    {
        const std::string folder = stage(files);
        const std::string image = folder + ".iso";
        run_tool({"xorriso", "-as", "mkisofs", "-quiet", "-V", "KV3DISC", "-o", image, "."}, folder);
        return read(image);
    }

    // Seconds of stereo CD audio from sox.
    std::string audio(int seconds)
    {
        const std::string out = path("tone" + std::to_string(++staged_) + ".raw");
        run_tool({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed", "-L", "-t", "raw", out,
                  "synth", std::to_string(seconds), "sine", "440"},
                 path(""));
        return read(out);
    }

    orvex::Found scan(const std::string& picked,
                      const std::function<bool(double, const std::string&)>& progress = {})
    {
        return orvex::scan_source(picked, probes, progress);
    }

    std::shared_ptr<int> calls = std::make_shared<int>(0);
    orvex::FileProbes probes = game_probes(calls);

private:
    int staged_ = 0;
};

} // namespace test_support

#endif
