/*
 * Tests the menu sound player against SDL's real audio subsystem. Most tests use the dummy driver;
 * one uses the disk driver so it can read back what the device wrote. Each test writes short
 * square-wave WAV files into a scratch folder and opens them through MenuSounds with a hover gain,
 * a select gain and a mute flag. It then checks device and stream state, queued byte counts, and
 * the idle close that rest_menu_sounds performs at given nanosecond times. Index 0 is the hover
 * sound from hover.wav and index 1 the select sound from click.wav.
 */
#include "ui/menu_sounds.h"

#include "tests/support/ui_test_support.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Appends the value as four little-endian bytes, the byte order RIFF headers use; for example, 16
// becomes 0x10 0x00 0x00 0x00.
void put_u32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

// Two-byte counterpart of put_u32. A negative sample converted to uint16_t keeps its 16-bit
// two's-complement pattern, so -12000 is written as 53536.
void put_u16(std::string& out, std::uint16_t value)
{
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>(value >> 8);
}

// A tenth of a second of a loud square wave, 16-bit mono PCM at 22050 Hz.
void write_wav(const fs::path& file)
{
    const std::uint32_t rate = 22050;
    // 22050 / 10 gives 2205 samples, a tenth of a second; at two bytes each, the data is 4410
    // bytes.
    const std::uint32_t samples = rate / 10;
    std::string data;
    for (std::uint32_t i = 0; i < samples; ++i) {
        // The sign flips every 25 samples, so one period is 50 samples, which is 441 Hz at 22050
        // Hz.
        put_u16(data, static_cast<std::uint16_t>((i / 25) % 2 ? 12000 : -12000));
    }
    std::string wav = "RIFF";
    // The RIFF size counts everything after this field. "WAVE", the 24-byte fmt chunk and the
    // 8-byte data header make 36, and with 4410 data bytes the total is 4446.
    put_u32(wav, 36 + static_cast<std::uint32_t>(data.size()));
    wav += "WAVEfmt ";
    // The fmt chunk fields, in order: chunk size 16, format 1 (PCM), one channel, sample rate,
    // byte rate (22050 × 2 = 44100), block align 2 and 16 bits per sample.
    put_u32(wav, 16);
    put_u16(wav, 1);
    put_u16(wav, 1);
    put_u32(wav, rate);
    put_u32(wav, rate * 2);
    put_u16(wav, 2);
    put_u16(wav, 16);
    wav += "data";
    put_u32(wav, static_cast<std::uint32_t>(data.size()));
    wav += data;
    // The temporary stream flushes and closes at the end of the statement, so the file is complete
    // before open() reads it.
    std::ofstream(file, std::ios::binary) << wav;
}

class MenuSoundsTest : public ::testing::Test {
protected:
    // The driver asked for wins over SDL_AUDIO_DRIVER, which ctest and a
    // headless shell set to "dummy".
    void start_audio(const char* driver)
    {
        SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, driver, SDL_HINT_OVERRIDE);
        ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_AUDIO)) << SDL_GetError();
    }
    // The sounds are closed before the subsystem quits, so their streams and device are released
    // while audio is still up. The disk output hint is reset because the mute test sets it.
    void TearDown() override
    {
        sounds.close();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_ResetHint(SDL_HINT_AUDIO_DRIVER);
        SDL_ResetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE);
    }

    uitest::Scratch scratch;
    // One object serves every case within a test, so each case must leave it closed.
    sdlfe::MenuSounds sounds;
};

TEST_F(MenuSoundsTest, OpensWhatIsThereAtItsGain)
{
    // gains holds the expected stream gain for hover, then select; -1 means that sound must stay
    // unopened. opened is the count that open() must return.
    struct Case {
        const char* name;
        std::vector<const char*> files;
        bool mute;
        int opened;
        float gains[2];
    };
    const Case cases[] = {
        {"both", {"hover.wav", "click.wav"}, false, 2, {0.7f, 0.4f}},
        {"both muted", {"hover.wav", "click.wav"}, true, 2, {0.0f, 0.0f}},
        {"only the select sound", {"click.wav"}, false, 1, {-1.0f, 0.4f}},
        {"only the select sound, muted", {"click.wav"}, true, 1, {-1.0f, 0.0f}},
        {"none", {}, false, 0, {-1.0f, -1.0f}},
    };
    start_audio("dummy");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own subfolder, so files written for earlier cases can't be picked up.
        const fs::path folder = scratch.path() / c.name;
        fs::create_directories(folder);
        for (const char* file : c.files) {
            write_wav(folder / file);
        }
        // Not a WAV: a broken file is as good as none.
        if (c.files.size() == 1) {
            std::ofstream(folder / "hover.wav") << "not a sound";
        }
        // open() returns how many sounds loaded, and a device is held exactly when at least one
        // did.
        EXPECT_EQ(sounds.open(folder.string(), 0.7f, 0.4f, c.mute), c.opened);
        EXPECT_EQ(sounds.device != 0, c.opened > 0);
        for (int i = 0; i < 2; ++i) {
            if (c.gains[i] < 0) {
                EXPECT_EQ(sounds.stream[i], nullptr);
                // Playing a sound that never opened must do nothing; the case only checks that the
                // call returns.
                sdlfe::play_menu_sound(sounds, i);
            } else {
                ASSERT_NE(sounds.stream[i], nullptr);
                EXPECT_FLOAT_EQ(SDL_GetAudioStreamGain(sounds.stream[i]), c.gains[i]);
            }
        }
        // close() zeroes the device and the stream and data pointers, so the same object can be
        // opened by the next case.
        sounds.close();
        EXPECT_EQ(sounds.device, 0u);
        EXPECT_EQ(sounds.stream[0], nullptr);
        EXPECT_EQ(sounds.data[1], nullptr);
    }
}

TEST_F(MenuSoundsTest, ReplayCutsTheSoundShortInsteadOfQueueing)
{
    start_audio("dummy");
    write_wav(scratch.path() / "hover.wav");
    write_wav(scratch.path() / "click.wav");
    ASSERT_EQ(sounds.open(scratch.path().string(), 1.0f, 1.0f, false), 2);
    // With the device paused nothing is pulled from the streams, so the queued byte counts below
    // stay fixed.
    ASSERT_TRUE(SDL_PauseAudioDevice(sounds.device));
    sdlfe::play_menu_sound(sounds, 0);
    // once is the queue size after a single play. Further plays must leave it equal, meaning a
    // replay replaces what is queued rather than adding to it.
    const int once = SDL_GetAudioStreamQueued(sounds.stream[0]);
    EXPECT_GT(once, 0);
    sdlfe::play_menu_sound(sounds, 0);
    sdlfe::play_menu_sound(sounds, 0);
    EXPECT_EQ(SDL_GetAudioStreamQueued(sounds.stream[0]), once);
    sdlfe::play_menu_sound(sounds, 1);
    EXPECT_EQ(SDL_GetAudioStreamQueued(sounds.stream[0]), once) << "the sounds play independently";
    // Both files are identical, so one play of the select sound queues the same byte count.
    EXPECT_EQ(SDL_GetAudioStreamQueued(sounds.stream[1]), once);
}

// Silence closes the device after a while; the next sound opens it again,
// and the sounds keep their streams and data meanwhile.
TEST_F(MenuSoundsTest, SilenceClosesTheDeviceAndASoundOpensItAgain)
{
    start_audio("dummy");
    write_wav(scratch.path() / "hover.wav");
    write_wav(scratch.path() / "click.wav");
    ASSERT_EQ(sounds.open(scratch.path().string(), 1.0f, 1.0f, false), 2);
    // quiet_ns is how long silence lasts before rest_menu_sounds closes the device. t is an
    // arbitrary start time of one second in nanoseconds.
    const std::uint64_t quiet = sdlfe::MenuSounds::quiet_ns;
    const std::uint64_t t = 1'000'000'000;

    ASSERT_TRUE(SDL_PauseAudioDevice(sounds.device));
    sdlfe::play_menu_sound(sounds, 1);
    // Even 2 × quiet after t the device stays open, because the paused device still holds the
    // whole sound in the stream.
    sdlfe::rest_menu_sounds(sounds, t);
    sdlfe::rest_menu_sounds(sounds, t + 2 * quiet);
    EXPECT_NE(sounds.device, 0u) << "a sound that has not played out keeps the device";
    ASSERT_TRUE(SDL_ResumeAudioDevice(sounds.device));
    // Waits up to 4000 × 5 ms, which is 20 s, for the select stream to drain, so the rests below
    // see silence.
    for (int waits = 0; waits < 4000 && SDL_GetAudioStreamAvailable(sounds.stream[1]) > 0; ++waits) {
        SDL_Delay(5);
    }

    // This rest starts the quiet span at t. The device is still open at t + quiet - 1 and closes
    // at exactly t + quiet.
    sdlfe::rest_menu_sounds(sounds, t);
    sdlfe::rest_menu_sounds(sounds, t + quiet - 1);
    EXPECT_NE(sounds.device, 0u) << "not yet quiet long enough";
    EXPECT_FALSE(sounds.resting);
    sdlfe::rest_menu_sounds(sounds, t + quiet);
    EXPECT_EQ(sounds.device, 0u);
    EXPECT_TRUE(sounds.resting);
    // Resting for silence keeps the streams and loaded data, unlike close().
    ASSERT_NE(sounds.stream[0], nullptr);
    ASSERT_NE(sounds.data[0], nullptr);

    // Playing while resting opens a device again and binds both streams to it, not only the one
    // played.
    sdlfe::play_menu_sound(sounds, 0);
    EXPECT_NE(sounds.device, 0u);
    EXPECT_FALSE(sounds.resting);
    EXPECT_EQ(SDL_GetAudioStreamDevice(sounds.stream[0]), sounds.device);
    EXPECT_EQ(SDL_GetAudioStreamDevice(sounds.stream[1]), sounds.device);
    EXPECT_GT(SDL_GetAudioStreamQueued(sounds.stream[0]), 0);
    // With a sound queued on a running device, a rest even 3 × quiet after t doesn't close it.
    sdlfe::rest_menu_sounds(sounds, t + 3 * quiet);
    EXPECT_NE(sounds.device, 0u) << "it plays";
}

TEST_F(MenuSoundsTest, OpenedOnceAndOnlyWhileAllowed)
{
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "dummy", SDL_HINT_OVERRIDE);
    bool opened = false;
    // With false as the second argument nothing is attempted, and opened stays false.
    sdlfe::open_menu_sounds_once(sounds, false, opened, false);
    EXPECT_FALSE(opened);
    // The test program has no assets folder beside it: the menu stays
    // silent, and that is not tried again.
    sdlfe::open_menu_sounds_once(sounds, true, opened, false);
    // One attempt sets opened even though nothing loaded, so the next call with permission does
    // not try again.
    EXPECT_TRUE(opened);
    EXPECT_EQ(sounds.device, 0u);
    EXPECT_EQ(sounds.stream[0], nullptr);
    // The call repeats with permission; nothing changes and opened stays true.
    sdlfe::open_menu_sounds_once(sounds, true, opened, false);
    EXPECT_TRUE(opened);
}

// Plays the select sound through the disk driver and reads back what the
// device wrote: silence when muted, the sound otherwise.
TEST_F(MenuSoundsTest, MuteIsSilenceOnTheDevice)
{
    for (bool mute : {true, false}) {
        SCOPED_TRACE(mute ? "muted" : "unmuted");
        const fs::path output = scratch.path() / (mute ? "muted.raw" : "unmuted.raw");
        // The disk driver writes the device's output to this file; each mute case gets its own
        // file, so the readback sees only that case.
        SDL_SetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, output.c_str());
        start_audio("disk");
        write_wav(scratch.path() / "click.wav");
        // Both gains are 0.5; when muted, the streams are opened with gain 0 instead.
        ASSERT_EQ(sounds.open(scratch.path().string(), 0.5f, 0.5f, mute), 1);
        SDL_AudioSpec format{};
        // The device's sample format decides how the raw bytes are decoded below.
        ASSERT_TRUE(SDL_GetAudioDeviceFormat(sounds.device, &format, nullptr));
        // Closed for silence first: the sound opens the device again.
        sdlfe::rest_menu_sounds(sounds, 1);
        sdlfe::rest_menu_sounds(sounds, 1 + sdlfe::MenuSounds::quiet_ns);
        ASSERT_TRUE(sounds.resting);
        sdlfe::play_menu_sound(sounds, 1);
        // The resampler keeps a few input bytes back for its next pass.
        const int tail = 64;
        const int queued = SDL_GetAudioStreamQueued(sounds.stream[1]);
        int waits = 0;
        // Waits up to 20 s for the device to pull all but the held-back tail.
        for (; waits < 4000 && SDL_GetAudioStreamQueued(sounds.stream[1]) > tail; ++waits) {
            SDL_Delay(5);
        }
        EXPECT_LE(SDL_GetAudioStreamQueued(sounds.stream[1]), tail);
        // Closing and quitting the subsystem ends the disk driver's writing before the file is
        // read.
        sounds.close();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);

        std::ifstream in(output, std::ios::binary);
        const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // On failure the message says whether the file was missing or empty, how much had been
        // queued and how long the wait ran.
        ASSERT_FALSE(raw.empty()) << output << (fs::exists(output) ? " is empty" : " is not there") << "; "
                                  << queued << " bytes queued at first, drained after " << waits << " waits";
        double peak = 0;
        // Samples are read in native byte order. F32 values are already in -1..1, while S16 values
        // are scaled by 1/32768 to match.
        if (format.format == SDL_AUDIO_F32) {
            for (std::size_t at = 0; at + 4 <= raw.size(); at += 4) {
                float sample = 0;
                std::memcpy(&sample, raw.data() + at, 4);
                peak = std::max(peak, std::fabs(static_cast<double>(sample)));
            }
        } else if (format.format == SDL_AUDIO_S16) {
            for (std::size_t at = 0; at + 2 <= raw.size(); at += 2) {
                std::int16_t sample = 0;
                std::memcpy(&sample, raw.data() + at, 2);
                peak = std::max(peak, std::fabs(sample / 32768.0));
            }
        } else {
            // Any other device format is skipped rather than decoded wrongly.
            GTEST_SKIP() << "device format " << format.format;
        }
        if (mute) {
            EXPECT_EQ(peak, 0.0);
        } else {
            // The wave peaks at 12000 / 32768 ≈ 0.37, which is about 0.18 at gain 0.5 before any
            // conversion, so 0.1 leaves room.
            EXPECT_GT(peak, 0.1);
        }
    }
}

} // namespace
