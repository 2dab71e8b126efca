/*
 * Checks the kit's embedded data. Both embedded faces must load, map every character the kit's
 * windows write, and kern a pair tighter than its two letters' advances. Both embedded sounds must
 * decode from memory as 16-bit little-endian mono at 44100 Hz, with a known data length and a peak
 * that is neither near silence nor full scale.
 */
#include "orvex/sdl/theme/embedded_data.h"
#include "orvex/sdl/faces/face_glyphs.h"
#include "orvex/sdl/text/font.h"
#include "orvex/sdl/text/font_impl.h"

#include <SDL3/SDL_audio.h>
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_stdinc.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

using orvex::sdl::Font;

// What the kit's windows write: ASCII, the Latin-1 letters and signs of
// game names and places, the separators of their titles (" · ") and lists
// ("• "), and the dashes and ellipsis of their sentences.
std::vector<std::uint32_t> kit_characters()
{
    std::vector<std::uint32_t> all;
    for (std::uint32_t c = 0x20; c <= 0x7E; ++c) {
        all.push_back(c);
    }
    // The range starts at 0xA1, after the no-break space, and U+00AD, the soft hyphen, is skipped,
    // so a face need not map either.
    for (std::uint32_t c = 0xA1; c <= 0xFF; ++c) {
        if (c != 0xAD) {
            all.push_back(c);
        }
    }
    // U+00B7, U+00C9 and U+00D7 also fall inside the range above, so they are checked twice; a
    // repeat only repeats the same check.
    all.insert(all.end(), {0x00B7, 0x2022, 0x00C9, 0x2013, 0x2014, 0x2026, 0x00D7});
    return all;
}

TEST(EmbeddedData, BothFacesLoadAndMapTheKitsCharacters)
{
    for (const bool medium : {false, true}) {
        SCOPED_TRACE(medium ? "medium" : "bold");
        const std::span<const std::uint8_t> face =
            medium ? orvex::sdl::medium_font_data() : orvex::sdl::bold_font_data();
        Font font;
        ASSERT_TRUE(font.load(face.data(), face.size()));
        for (const std::uint32_t c : kit_characters()) {
            // Glyph index 0 is the missing-glyph slot in a face's tables, so a positive index
            // means the character is mapped.
            EXPECT_GT(orvex::sdl::detail::glyph_of(*font.impl, c), 0) << "U+" << std::hex << c;
        }
        EXPECT_GT(font.width("Setup", 20), 20);
        // Kerned pairs come closer than their letters' advances.
        EXPECT_LT(font.width("AV", 200), font.width("A", 200) + font.width("V", 200));
    }
}

TEST(EmbeddedData, BothSoundsAreShortMonoClicks)
{
    struct Case {
        const char* name;
        std::span<const std::uint8_t> wav;
        Uint32 data_bytes;
    };
    const Case cases[] = {
        {"click", orvex::sdl::click_sound_data(), 10142},
        {"hover", orvex::sdl::hover_sound_data(), 10584},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_AudioSpec spec{};
        Uint8* samples = nullptr;
        Uint32 length = 0;
        // With true as the second argument, SDL closes the memory stream itself, so nothing here
        // has to free it.
        ASSERT_TRUE(SDL_LoadWAV_IO(SDL_IOFromConstMem(c.wav.data(), c.wav.size()), true, &spec, &samples, &length))
            << SDL_GetError();
        EXPECT_EQ(spec.format, SDL_AUDIO_S16LE);
        EXPECT_EQ(spec.channels, 1);
        EXPECT_EQ(spec.freq, 44100);
        EXPECT_EQ(length, c.data_bytes);
        // Sound, not silence, and never at full scale.
        int loudest = 0;
        // Samples are read as little-endian pairs, and the i + 1 bound drops an odd trailing byte.
        // For example, bytes 0x18 then 0xFC give 0xFC18, which is -1000 as int16_t.
        for (Uint32 i = 0; i + 1 < length; i += 2) {
            const int sample = static_cast<std::int16_t>(samples[i] | samples[i + 1] << 8);
            loudest = std::max(loudest, std::abs(sample));
        }
        EXPECT_GT(loudest, 1000);
        // Both 32767 and the magnitude 32768 of -32768 fail this check, so a clipped peak of
        // either sign is caught.
        EXPECT_LT(loudest, 32767);
        // The sample buffer was allocated by SDL_LoadWAV_IO and must go back through SDL_free.
        SDL_free(samples);
    }
}

} // namespace
