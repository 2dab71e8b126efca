#include "orvex/setup/screen/screen.h"

#include "orvex/update/download/download_helpers.h"

#include <SDL3/SDL_audio.h>
#include <SDL3/SDL_init.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace orvex::sdl {

void Screen::play_sound(const Sound& sound)
{
    if (!sound.samples || sound.length == 0 || options.headless || kit_test_run()) {
        return;
    }
    if (audio_stream == nullptr) {
        if (audio_tried) {
            return;
        }
        audio_tried = true;
        if (!SDL_InitSubSystem(SDL_INIT_AUDIO)) {
            return;
        }
        audio_stream = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &sound.spec, nullptr, nullptr);
        if (audio_stream == nullptr) {
            // The window stays silent; the subsystem is kept only with a
            // stream, so the Screen's end can give it back.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        SDL_ResumeAudioStreamDevice(audio_stream);
    }
    SDL_SetAudioStreamFormat(audio_stream, &sound.spec, nullptr);
    SDL_SetAudioStreamGain(audio_stream, sound.gain);
    // A new sound cuts the one still playing.
    SDL_ClearAudioStream(audio_stream);
    const std::uint32_t length = std::min<std::uint32_t>(sound.length, std::numeric_limits<int>::max());
    SDL_PutAudioStreamData(audio_stream, sound.samples.get(), static_cast<int>(length));
}

} // namespace orvex::sdl
