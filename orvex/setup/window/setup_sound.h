// One of the setup window's two sounds, the click and the hover, decoded
// from the kit's WAV files.
#ifndef ORVEX_SETUP_WINDOW_SETUP_SOUND_H
#define ORVEX_SETUP_WINDOW_SETUP_SOUND_H

#include <SDL3/SDL_audio.h>
#include <SDL3/SDL_stdinc.h>

#include <cstdint>
#include <memory>

namespace orvex::sdl {

// Frees memory that SDL handed out (SDL_LoadWAV_IO's samples).
struct SdlFree {
    void operator()(void* memory) const { SDL_free(memory); }
};

struct Sound {
    SDL_AudioSpec spec{};
    // Null: the sound plays nothing.
    std::unique_ptr<Uint8, SdlFree> samples;
    // In bytes.
    std::uint32_t length = 0;
    // 1.0 for the click, 0.7 for the hover.
    float gain = 1.0f;
};

} // namespace orvex::sdl

#endif
