// CD audio tracks written as WAV files, from sheets over audio that sox makes
// at test time; each WAV is read back by soxi and decoded by sox.
#include "orvex/finder/cue_audio_wav.h"

#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A source file of a sheet: audio made by sox (with the bytes past its last
// whole sample frame added as noise), or a sparse file of that size.
struct Source {
    std::string name;
    // Total size of the file; a sox-made source gets bytes / 4 stereo 16-bit sample frames from
    // sox and then bytes % 4 filler bytes.
    std::uint64_t bytes = 0;
    // When set, make_source writes an empty file and resizes it to bytes, so it reads back as
    // zeros without sox running, which is how the case of over 4 GiB is made.
    bool sparse = false;
};

// A WAV the conversion should leave, with the source range it holds.
struct Wav {
    std::string name;
    // Name of the source file, under the same folder as the sheet, that the WAV's samples must
    // match.
    std::string source;
    // Byte offset into the source where the WAV's samples begin.
    std::uint64_t start = 0;
    // Length of the WAV's data chunk, which is also the number of source bytes compared.
    std::uint64_t bytes = 0;
};

// What one cue_audio_to_wav call left: count is its return value (-1 when the sheet itself cannot
// be read, as tested below), error the message it set, tracks each (number, bytes) pair given to
// the track callback in order, and steps each (copied, total) progress report.
struct Converted {
    int count = 0;
    std::string error;
    std::vector<std::pair<int, std::uint64_t>> tracks;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> steps;
};

// Reads the little-endian 32-bit value at offset at by folding bytes at+3 down to at, e.g. 0x24
// 0x10 0x00 0x00 gives 0x1024; the caller keeps at+3 inside the string.
std::uint32_t le32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// Fixture over FolderTest: every helper resolves names against root_, which the table test swaps
// for a per-case folder.
class CueAudioWav : public test_support::FolderTest {
protected:
    void make_source(const Source& source) const
    {
        const std::string file = path(source.name);
        if (source.sparse) {
            write(source.name, "");
            fs::resize_file(file, source.bytes);
            return;
        }
        // One stereo 16-bit sample frame is 4 bytes; e.g. kFrame * 5 + 3 = 11,763 bytes gives
        // 2,940 frames from sox and 3 filler bytes.
        const std::uint64_t samples = source.bytes / 4;
        // Under 4 bytes no sox run is made and the file holds only the filler bytes, as for the
        // zero-byte blocker.
        if (samples > 0) {
            // -R keeps sox's noise repeatable and -n is its null input; the length is given in
            // samples (the s suffix) and the output is raw signed 16-bit little-endian 44.1 kHz
            // stereo, the layout the WAVs must hold.
            ASSERT_EQ(run({"sox", "-R", "-r", "44100", "-c", "2", "-n", "-b", "16", "-e", "signed", "-L", "-t", "raw",
                           file, "synth", std::to_string(samples) + "s", "whitenoise"}),
                      0);
        }
        std::string bytes = read(file);
        // Checks that sox wrote exactly the frames asked for before the remainder is added.
        ASSERT_EQ(bytes.size(), samples * 4) << source.name;
        // The bytes past the last whole frame, which the conversion is expected to drop.
        bytes.append(source.bytes % 4, '\x5a');
        write(source.name, bytes);
    }

    // Runs the conversion and records its callbacks; the progress callback answers false on the
    // report numbered cancel_at_step (counting from 1), so 0 never cancels, and at_step runs
    // before that answer so a test can change a source mid-copy.
    Converted convert(const std::string& sheet, const std::string& out, int cancel_at_step = 0,
                      const std::function<void(int)>& at_step = {}) const
    {
        Converted done;
        done.count = orvex::cue_audio_to_wav(
            sheet, out, [&](int number, std::uint64_t bytes) { done.tracks.emplace_back(number, bytes); }, done.error,
            [&](std::uint64_t copied, std::uint64_t total) {
                done.steps.emplace_back(copied, total);
                if (at_step) {
                    at_step(static_cast<int>(done.steps.size()));
                }
                return static_cast<int>(done.steps.size()) != cancel_at_step;
            });
        return done;
    }

    // Runs argv with root_ as its folder; output is thrown away unless asked for, and the result
    // is checked against 0 for success.
    int run(const std::vector<std::string>& argv, std::string* output = nullptr) const
    {
        std::string ignored;
        return test_support::run_program(argv, root_.string(), output != nullptr ? output : &ignored);
    }

    // One soxi property of wav; EXPECT rather than ASSERT, so one failing property still lets the
    // other checks run.
    std::string soxi(const std::string& option, const std::string& wav) const
    {
        std::string output;
        EXPECT_EQ(run({"soxi", option, wav}, &output), 0) << output;
        return output;
    }

    // The WAV is what a player reads as CD audio, and its samples are the
    // source's bytes of the range, unchanged.
    void expect_wav(const std::string& out, const Wav& wav) const
    {
        SCOPED_TRACE(wav.name);
        const std::string file = out + "/" + wav.name;
        const std::string bytes = read(file);
        // A canonical PCM WAV puts a 44-byte header before the samples.
        ASSERT_EQ(bytes.size(), 44 + wav.bytes);
        // The RIFF size at offset 4 is the file size less 8, i.e. 36 header bytes plus the data;
        // e.g. 7,056 data bytes give 7,092.
        EXPECT_EQ(le32(bytes, 4), wav.bytes + 36);
        // The data chunk's size at offset 40 is the sample bytes alone.
        EXPECT_EQ(le32(bytes, 40), wav.bytes);
        EXPECT_EQ(soxi("-r", file), "44100\n");
        EXPECT_EQ(soxi("-c", file), "2\n");
        EXPECT_EQ(soxi("-b", file), "16\n");
        // soxi -s counts sample frames of 4 bytes, so 352,800 bytes are 88,200 samples.
        EXPECT_EQ(soxi("-s", file), std::to_string(wav.bytes / 4) + "\n");
        const std::string decoded = path("decoded.raw");
        ASSERT_EQ(run({"sox", file, "-t", "raw", "-e", "signed", "-b", "16", "-L", decoded}), 0);
        // Decoding with sox back to raw must give the source range byte for byte; == inside
        // EXPECT_TRUE keeps the megabytes out of a failure message.
        EXPECT_TRUE(read(decoded) == read(path(wav.source)).substr(wav.start, wav.bytes));
        fs::remove(decoded);
    }
};

const std::string kData = "FILE \"data.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";
// Bytes in one CD sector; a CUE time mm:ss:ff counts 75 sectors a second, so 00:02:00 is 150 ×
// 2352 = 352,800 bytes.
constexpr std::uint64_t kFrame = 2352;

struct Case {
    const char* name;
    std::string sheet;
    std::vector<Source> sources;
    std::string out;  // the output folder under the test's folder
    int count = 0;
    std::vector<Wav> wavs;
    std::vector<std::pair<int, std::uint64_t>> tracks;
    // Number of progress reports expected, one per 1 MiB step of each track copied.
    std::size_t steps = 0;
    std::string error;  // "@" stands for the test's folder
    // Passed to convert; nonzero cancels on that report.
    int cancel_at_step = 0;
};

// In the second case track 1 runs from INDEX 01 00:02:00 (352,800) to track 2's INDEX 00 at
// 00:13:25 = 1000 × 2352 = 2,352,000, and track 2 from 00:15:25 = 2,704,800 to the file's end at
// 1300 frames; 1,999,200 bytes take two steps and 352,800 one, three in all.
TEST_F(CueAudioWav, SheetsAndSourcesGiveTheirTracks)
{
    // One minute is 60 × 75 × 2352 = 10,584,000 bytes, ten whole MiB steps and one more; the
    // blocker is a zero-byte file, so blocker/wavs cannot be made; in the track number case only
    // 01 and 99 are kept and the expected message names -3, the last bad number.
    const std::vector<Case> cases = {
        {"only a data track", kData, {{"data.bin", kFrame * 10}}, "out/a", 0, {}, {}, 0, ""},
        {"two tracks in one file, the pregap in neither",
         "FILE \"one.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:02:00\n"
         "TRACK 02 AUDIO\nINDEX 00 00:13:25\nINDEX 01 00:15:25\n",
         {{"one.bin", kFrame * 1300}},
         "out",
         2,
         {{"track01.wav", "one.bin", 352'800, 2'352'000 - 352'800}, {"track02.wav", "one.bin", 2'704'800, 352'800}},
         {{1, 1'999'200}, {2, 352'800}},
         3,
         ""},
        {"two files, each to its end",
         "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
         "FILE \"b.bin\" BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:10\n",
         {{"a.bin", kFrame * 20}, {"b.bin", kFrame * 30}},
         "out",
         2,
         {{"track01.wav", "a.bin", 0, kFrame * 20}, {"track02.wav", "b.bin", kFrame * 10, kFrame * 20}},
         {{1, kFrame * 20}, {2, kFrame * 20}},
         2,
         ""},
        {"a start at or past the file's end is no track",
         "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:20\n"
         "FILE \"b.bin\" BINARY\nTRACK 02 AUDIO\nINDEX 01 00:01:00\n"
         "FILE \"c.bin\" BINARY\nTRACK 03 AUDIO\nINDEX 01 00:00:00\n",
         {{"a.bin", kFrame * 20}, {"b.bin", kFrame * 20}, {"c.bin", kFrame}},
         "out",
         1,
         {{"track03.wav", "c.bin", 0, kFrame}},
         {{3, kFrame}},
         1,
         ""},
        {"a data track between audio tracks leaves a gap",
         "FILE \"mixed.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 MODE1/2352\nINDEX 01 00:00:10\n"
         "TRACK 03 AUDIO\nINDEX 01 00:00:20\n",
         {{"mixed.bin", kFrame * 30}},
         "out",
         2,
         {{"track01.wav", "mixed.bin", 0, kFrame * 10}, {"track03.wav", "mixed.bin", kFrame * 20, kFrame * 10}},
         {{1, kFrame * 10}, {3, kFrame * 10}},
         2,
         ""},
        {"one minute in eleven steps",
         "FILE \"minute.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
         {{"minute.bin", 10'584'000}},
         "out",
         1,
         {{"track01.wav", "minute.bin", 0, 10'584'000}},
         {{1, 10'584'000}},
         11,
         ""},
        {"a cancel at the first step",
         "FILE \"long.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
         "FILE \"b.bin\" BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n",
         {{"long.bin", 3 << 20}, {"b.bin", kFrame}},
         "out",
         0,
         {},
         {},
         1,
         "",
         1},
        {"an output folder that cannot be made",
         "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:00:01\n",
         {{"a.bin", kFrame * 2}, {"blocker", 0}},
         "blocker/wavs",
         0,
         {},
         {},
         0,
         "cannot write @/blocker/wavs/track02.wav"},
        {"track numbers outside 1 to 99, and a repeat",
         "FILE \"a.bin\" BINARY\nTRACK 00 AUDIO\nINDEX 01 00:00:00\nTRACK 01 AUDIO\nINDEX 01 00:00:01\n"
         "TRACK 1234567 AUDIO\nINDEX 01 00:00:02\nTRACK 100 AUDIO\nINDEX 01 00:00:03\n"
         "TRACK 01 AUDIO\nINDEX 01 00:00:04\nTRACK -3 AUDIO\nINDEX 01 00:00:05\nTRACK 99 AUDIO\nINDEX 01 00:00:06\n",
         {{"a.bin", kFrame * 7}},
         "out",
         2,
         {{"track01.wav", "a.bin", kFrame, kFrame}, {"track99.wav", "a.bin", kFrame * 6, kFrame}},
         {{1, kFrame}, {99, kFrame}},
         2,
         "bad track number -3"},
        {"bytes past the last whole sample frame are cut",
         "FILE \"odd.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
         {{"odd.bin", kFrame * 5 + 3}},
         "out",
         1,
         {{"track01.wav", "odd.bin", 0, kFrame * 5}},
         {{1, kFrame * 5}},
         1,
         ""},
        {"a track of 4 GiB is too long for a WAV file",
         "FILE \"huge.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
         "FILE \"b.bin\" BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n",
         {{"huge.bin", (std::uint64_t{4} << 30) + 4, true}, {"b.bin", kFrame}},
         "out",
         1,
         {{"track02.wav", "b.bin", 0, kFrame}},
         {{2, kFrame}},
         1,
         "track 1 is too long for a WAV file"},
        {"a source that is not there",
         "FILE \"gone.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
         "FILE \"b.bin\" BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n",
         {{"b.bin", kFrame}},
         "out",
         1,
         {{"track02.wav", "b.bin", 0, kFrame}},
         {{2, kFrame}},
         1,
         "cannot read @/gone.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder so no file of an earlier case is listed or read.
        const fs::path folder = root_ / "case";
        fs::remove_all(folder);
        fs::create_directories(folder);
        // root_ is swapped so path, write, read and run resolve in the case folder, and restored
        // at the loop's end.
        const fs::path saved = std::exchange(root_, folder);
        write("disc.cue", c.sheet);
        for (const Source& source : c.sources) {
            make_source(source);
        }
        const std::string out = path(c.out);
        const Converted done = convert(path("disc.cue"), out, c.cancel_at_step);
        EXPECT_EQ(done.count, c.count);
        std::string error = c.error;
        // @ in the expected message stands for the case folder.
        if (const std::size_t at = error.find('@'); at != std::string::npos) {
            error.replace(at, 1, folder.string());
        }
        EXPECT_EQ(done.error, error);
        EXPECT_EQ(done.tracks, c.tracks);
        EXPECT_EQ(done.steps.size(), c.steps);
        // Without a cancel the last report's copied equals its total.
        if (c.cancel_at_step == 0 && !done.steps.empty()) {
            EXPECT_EQ(done.steps.back().first, done.steps.back().second) << "the total is what was copied";
        }
        std::vector<std::string> names;
        // With ec a missing output folder throws nothing and simply lists no names.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(out, ec)) {
            names.push_back(entry.path().filename().string());
        }
        // directory_iterator gives no set order, so the names are sorted; the table lists its WAVs
        // in sorted order.
        std::sort(names.begin(), names.end());
        std::vector<std::string> wanted;
        for (const Wav& wav : c.wavs) {
            wanted.push_back(wav.name);
            expect_wav(out, wav);
        }
        EXPECT_EQ(names, wanted) << "no other file, no .part";
        // Only the blocker case leaves no output folder; every other case, even one with no WAV,
        // must have made it.
        EXPECT_EQ(fs::is_directory(out), c.out.find("blocker") == std::string::npos);
        root_ = saved;
    }
}

// The sheet is read before anything is written: a missing sheet and one with 60 seconds in a time
// both give -1 and no output folder.
TEST_F(CueAudioWav, ASheetThatCannotBeReadGivesItsMessage)
{
    write("bad.cue", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:60:00\n");
    Converted done = convert(path("missing.cue"), path("out"));
    EXPECT_EQ(done.count, -1);
    EXPECT_EQ(done.error, "cannot open " + path("missing.cue"));
    done = convert(path("bad.cue"), path("out"));
    EXPECT_EQ(done.count, -1);
    EXPECT_EQ(done.error, "bad INDEX in " + path("bad.cue"));
    EXPECT_FALSE(fs::exists(path("out")));
}

// Two one-track files, so a failure on the first can be told apart from the second being kept.
const std::string kTwoFiles = "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                              "FILE \"b.bin\" BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n";

// Root reads every file; the source is locked for the user the step runs as.
TEST_F(CueAudioWav, ASourceThatCannotBeOpenedIsNotCounted)
{
    // Sources are made before a.bin is locked with mode 0.
    make_source({"a.bin", kFrame * 4});
    make_source({"b.bin", kFrame * 2});
    write("disc.cue", kTwoFiles);
    ::chmod(path("a.bin").c_str(), 0);
    fs::create_directories(path("out"));
    ::chmod(path("out").c_str(), 0777);
    // The lambda's result comes back as code: 1 when count or message is wrong, 2 when the track
    // list is.
    const int code = test_support::run_unprivileged([&] {
        const Converted done = convert(path("disc.cue"), path("out"));
        if (done.count != 1 || done.error != "cannot read " + path("a.bin")) {
            return 1;
        }
        return done.tracks == std::vector<std::pair<int, std::uint64_t>>{{2, kFrame * 2}} ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
    // Neither the WAV nor its .part is left for the track that failed.
    EXPECT_FALSE(fs::exists(path("out/track01.wav")));
    EXPECT_FALSE(fs::exists(path("out/track01.wav.part")));
    expect_wav(path("out"), {"track02.wav", "b.bin", 0, kFrame * 2});
}

// The source shrinks while its track is copied: the track is not kept as
// if it were whole.
TEST_F(CueAudioWav, ASourceThatEndsBeforeItsSizeIsNotCounted)
{
    // 3 MiB is three 1 MiB steps; after the first the source is cut to just over 1 MiB, so the
    // copy meets the file's end before the size it expects.
    make_source({"a.bin", 3 << 20});
    make_source({"b.bin", kFrame});
    write("disc.cue", kTwoFiles);
    const Converted done = convert(path("disc.cue"), path("out"), 0, [&](int step) {
        if (step == 1) {
            fs::resize_file(path("a.bin"), (1 << 20) + 100);
        }
    });
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(done.error, "cannot read " + path("a.bin"));
    EXPECT_EQ(done.tracks, (std::vector<std::pair<int, std::uint64_t>>{{2, kFrame}}));
    // Only track02.wav is in out: the cut track leaves no file.
    EXPECT_EQ(files_under(path("out")).size(), 1u);
    expect_wav(path("out"), {"track02.wav", "b.bin", 0, kFrame});
}

// A symlink at the .part path points outside out; the conversion must neither write through it nor
// leave a link as the finished WAV.
TEST_F(CueAudioWav, ALinkPlantedAtThePartIsNotFollowed)
{
    make_source({"a.bin", kFrame * 3});
    write("disc.cue", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    write("victim", "keep me");
    fs::create_directories(path("out"));
    fs::create_symlink(path("victim"), path("out/track01.wav.part"));
    const Converted done = convert(path("disc.cue"), path("out"));
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(read(path("victim")), "keep me");
    EXPECT_FALSE(fs::is_symlink(path("out/track01.wav")));
    // symlink_status so a link still at .part counts as present whether or not its target exists.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path("out/track01.wav.part"))));
    expect_wav(path("out"), {"track01.wav", "a.bin", 0, kFrame * 3});
}

// A WAV of an earlier run stays as it was until its new one is whole.
TEST_F(CueAudioWav, ACancelMidTrackKeepsTheEarlierWav)
{
    // Three 1 MiB steps, so cancelling on the second stops mid-track.
    make_source({"a.bin", 3 << 20});
    write("disc.cue", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    write("out/track01.wav", "an earlier run's track");
    Converted done;
    // Seeded to show that a cancel sets no message.
    done.error = "left alone";
    done.count = orvex::cue_audio_to_wav(
        path("disc.cue"), path("out"),
        [&](int number, std::uint64_t bytes) { done.tracks.emplace_back(number, bytes); }, done.error,
        [&](std::uint64_t copied, std::uint64_t total) {
            done.steps.emplace_back(copied, total);
            // True only for the first report, so the second cancels.
            return done.steps.size() < 2;
        });
    EXPECT_EQ(done.count, 0);
    EXPECT_EQ(done.error, "left alone");
    EXPECT_TRUE(done.tracks.empty());
    using Steps = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
    EXPECT_EQ(done.steps, (Steps{{1 << 20, 3 << 20}, {2 << 20, 3 << 20}}));
    using Files = std::map<std::string, std::string>;
    // The earlier WAV is untouched and no .part is left.
    EXPECT_EQ(files_under(path("out")), (Files{{"track01.wav", "an earlier run's track"}}));

    // A run without a cancel then replaces it with the whole track.
    done = convert(path("disc.cue"), path("out"));
    EXPECT_EQ(done.count, 1);
    expect_wav(path("out"), {"track01.wav", "a.bin", 0, 3 << 20});
}

} // namespace
