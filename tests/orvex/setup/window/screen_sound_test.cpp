// The setup window's sounds on SDL's dummy audio driver: silent headless,
// in a test run, without samples and once the audio could not start; a
// second click cuts the first.
#include "orvex/setup/screen/screen.h"

#include "tests/orvex/setup/screen_fixture.h"
#include "tests/support/run_program.h"

#include <SDL3/SDL_audio.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_stdinc.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using orvex::sdl::Screen;
using orvex::sdl::Sound;

// One second of 16-bit mono silence at 8,000 Hz: 16,000 bytes.
void fill(Sound& sound, float gain)
{
    sound.spec = {SDL_AUDIO_S16, 1, 8000};
    sound.length = 16000;
    sound.samples.reset(static_cast<Uint8*>(SDL_calloc(sound.length, 1)));
    sound.gain = gain;
}

class ScreenSound : public setup_screen_test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        driver_.emplace("SDL_AUDIO_DRIVER", "dummy");
        options.headless = false;
    }

    // A Screen with both sounds filled.
    Screen& sounding_screen()
    {
        Screen& s = make_screen();
        fill(s.click_sound, 1.0f);
        fill(s.hover_sound, 0.7f);
        return s;
    }

    void TearDown() override
    {
        ScreenTest::TearDown();
        driver_.reset();
    }

private:
    std::optional<kv3test::EnvVar> driver_;
};

TEST_F(ScreenSound, NothingPlaysHeadlessInATestRunOrWithoutSamples)
{
    {
        SCOPED_TRACE("headless");
        options.headless = true;
        Screen& s = sounding_screen();
        s.play_sound(s.click_sound);
        EXPECT_EQ(s.audio_stream, nullptr);
        EXPECT_FALSE(s.audio_tried);
        options.headless = false;
    }
    {
        SCOPED_TRACE("a test run");
        const kv3test::EnvVar test_run("HEXFALL_KIT_TEST", "1");
        Screen& s = sounding_screen();
        s.play_sound(s.click_sound);
        s.play_sound(s.hover_sound);
        EXPECT_EQ(s.audio_stream, nullptr);
        EXPECT_FALSE(s.audio_tried);
    }
    {
        SCOPED_TRACE("no samples");
        Screen& s = make_screen();
        s.play_sound(s.click_sound);
        EXPECT_EQ(s.audio_stream, nullptr);
        EXPECT_FALSE(s.audio_tried);
    }
}

TEST_F(ScreenSound, ASecondClickCutsTheFirst)
{
    Screen& s = sounding_screen();
    s.play_sound(s.click_sound);
    ASSERT_NE(s.audio_stream, nullptr) << SDL_GetError();
    EXPECT_TRUE(s.audio_tried);
    s.play_sound(s.click_sound);
    // One second is queued at most, not two; the device takes a little.
    const int queued = SDL_GetAudioStreamQueued(s.audio_stream);
    EXPECT_LE(queued, 16000);
    EXPECT_GT(queued, 8000);
    EXPECT_FLOAT_EQ(SDL_GetAudioStreamGain(s.audio_stream), 1.0f);

    s.play_sound(s.hover_sound);
    EXPECT_FLOAT_EQ(SDL_GetAudioStreamGain(s.audio_stream), 0.7f);
    EXPECT_LE(SDL_GetAudioStreamQueued(s.audio_stream), 16000);
    // The Screen's end gives the audio back.
    screen.reset();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST_F(ScreenSound, AudioThatCannotStartIsNotTriedAgain)
{
    // Of a process whose audio was never started: in a whole-program run
    // where an earlier test started it, the test runs again in a process
    // of its own.
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) {
        EXPECT_EQ(kv3test::run_this_test_alone(), 0);
        return;
    }
    Screen& s = sounding_screen();
    // No device opens for a sound of no format.
    Sound broken;
    fill(broken, 1.0f);
    broken.spec = {SDL_AUDIO_UNKNOWN, 0, 0};
    s.play_sound(broken);
    EXPECT_EQ(s.audio_stream, nullptr);
    EXPECT_TRUE(s.audio_tried);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    // The window stays silent, also for a sound that could play.
    s.play_sound(s.click_sound);
    EXPECT_EQ(s.audio_stream, nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

} // namespace
