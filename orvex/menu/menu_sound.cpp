/*
 * Loads the theme's click and hover sounds from WAV bytes and plays them when the menu asks. Each
 * MenuSound owns the buffer SDL allocated for it and frees it with SDL_free when destroyed.
 * play_sound either hands the choice to the game's sound hook, or plays through two audio streams
 * that are opened on the first play: slot 0 for click and slot 1 for hover. close_streams destroys
 * both streams.
 */
#include "orvex/menu/menu_impl.h"
#include "orvex/sdl/theme/theme_assets.h"
#include "orvex/update/download/download_helpers.h"

#include <SDL3/SDL_init.h>
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_stdinc.h>

namespace orvex::sdl {

namespace {

// If loading fails, data is left null and length 0, so play_sound treats the sound as absent. The
// stream is passed with closeio true, so SDL closes it.
void load_wav(const std::vector<std::uint8_t>& bytes, MenuSound& sound)
{
    if (bytes.empty()) {
        return;
    }
    SDL_IOStream* stream = SDL_IOFromConstMem(bytes.data(), bytes.size());
    if (stream == nullptr || !SDL_LoadWAV_IO(stream, true, &sound.spec, &sound.data, &sound.length)) {
        sound.data = nullptr;
        sound.length = 0;
    }
}

} // namespace

MenuSound::~MenuSound()
{
    SDL_free(data);
}

void GameMenu::Impl::load_sounds()
{
    load_wav(theme_sound(theme, false), click);
    load_wav(theme_sound(theme, true), hover);
}

void GameMenu::Impl::play_sound(const MenuSound& which, float volume)
{
    // Hover is recognised by address, so a copy of hover would play as a click.
    const bool is_hover = &which == &hover;
    if (hooks.sound_hook) {
        hooks.sound_hook(is_hover);
        return;
    }
    if (which.data == nullptr || kit_test_run() || SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        return;
    }
    // The flag is set before the loop, so a stream that fails to open is not retried. Each stream
    // takes its own sound's spec as the source format.
    if (!streams_opened) {
        streams_opened = true;
        const MenuSound* sounds[] = {&click, &hover};
        for (std::size_t i = 0; i < streams.size(); ++i) {
            if (sounds[i]->data == nullptr) {
                continue;
            }
            streams[i] = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &sounds[i]->spec, nullptr,
                                                   nullptr);
            if (streams[i] != nullptr) {
                SDL_ResumeAudioStreamDevice(streams[i]);
            }
        }
    }
    SDL_AudioStream* stream = streams[is_hover ? 1 : 0];
    // SDL_PutAudioStreamData takes an int length, so a longer buffer is not played.
    if (stream == nullptr || which.length > static_cast<std::uint32_t>(SDL_MAX_SINT32)) {
        return;
    }
    SDL_SetAudioStreamGain(stream, volume);
    // A play still running is cut off.
    SDL_ClearAudioStream(stream);
    SDL_PutAudioStreamData(stream, which.data, static_cast<int>(which.length));
}

void GameMenu::Impl::close_streams()
{
    // streams_opened stays set, so later plays find null streams and return without sound.
    for (SDL_AudioStream*& stream : streams) {
        SDL_DestroyAudioStream(stream);
        stream = nullptr;
    }
}

} // namespace orvex::sdl
