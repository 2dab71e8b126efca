/*
 * Plays the menu's two sounds through SDL audio: open loads each WAV and binds a converting stream
 * to the default playback device, play_menu_sound replaces a stream's queued data with the whole
 * sample, and rest_menu_sounds closes the device after a quiet stretch. All of these functions
 * share the device, streams, samples and the resting and silent_since_ns fields of one MenuSounds.
 * A rested device keeps its streams and samples, and the next play opens it and binds them again.
 * close frees everything and ends any rest.
 */
#include "ui/menu_sounds.h"

#include "startup/program_paths.h"
#include "startup/settings.h"

#include <SDL3/SDL_init.h>
#include <SDL3/SDL_stdinc.h>

#include <cstdio>
#include <filesystem>

namespace sdlfe {

namespace {

constexpr const char* sound_files[2] = {"hover.wav", "click.wav"};

} // namespace

int MenuSounds::open(const std::string& folder, float hover_gain, float select_gain, bool mute)
{
    device = SDL_OpenAudioDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, nullptr);
    if (device == 0) {
        return 0;
    }
    SDL_AudioSpec device_spec{};
    // Each stream converts from its file's format to this device format, so the two files need not
    // match the device or each other.
    SDL_GetAudioDeviceFormat(device, &device_spec, nullptr);
    const float gains[2] = {hover_gain, select_gain};
    int opened = 0;
    // A sound that fails to load, get a stream or bind is skipped while the other may still open,
    // so opened ends between 0 and 2.
    for (int i = 0; i < 2; ++i) {
        const std::string file = (std::filesystem::path(folder) / sound_files[i]).string();
        SDL_AudioSpec wav_spec{};
        if (!SDL_LoadWAV(file.c_str(), &wav_spec, &data[i], &length[i])) {
            continue;
        }
        stream[i] = SDL_CreateAudioStream(&wav_spec, &device_spec);
        if (stream[i] == nullptr) {
            continue;
        }
        if (!SDL_BindAudioStream(device, stream[i])) {
            SDL_DestroyAudioStream(stream[i]);
            stream[i] = nullptr;
            continue;
        }
        // A muted sound keeps its bound stream and is still fed on play, only at gain 0.
        SDL_SetAudioStreamGain(stream[i], mute ? 0.0f : gains[i]);
        ++opened;
    }
    if (opened > 0) {
        std::printf("kv3: launcher: the menu's sounds from %s (%d of 2)\n", folder.c_str(), opened);
    } else {
        // With no sound open the device is closed, so device 0 also tells rest_menu_sounds there
        // is nothing to rest.
        SDL_CloseAudioDevice(device);
        device = 0;
    }
    return opened;
}

void MenuSounds::close()
{
    resting = false;
    for (int i = 0; i < 2; ++i) {
        if (stream[i] != nullptr) {
            SDL_DestroyAudioStream(stream[i]);
            stream[i] = nullptr;
        }
        SDL_free(data[i]);
        data[i] = nullptr;
        length[i] = 0;
    }
    if (device != 0) {
        SDL_CloseAudioDevice(device);
        device = 0;
    }
}

void open_menu_sounds(MenuSounds& sounds, bool mute)
{
    if (!SDL_InitSubSystem(SDL_INIT_AUDIO)) {
        return;
    }
    const std::string folder = assets_folder();
    const auto hover = static_cast<float>(own::setting(own::SettingId::sound_hover_volume));
    const auto select = static_cast<float>(own::setting(own::SettingId::sound_select_volume));
    if (folder.empty()) {
        return;
    }
    sounds.open(folder, hover, select, mute);
}

void open_menu_sounds_once(MenuSounds& sounds, bool allowed, bool& opened, bool mute)
{
    if (!allowed || opened) {
        return;
    }
    opened = true;
    open_menu_sounds(sounds, mute);
}

namespace {

// Opens the device again after a rest and binds the streams to it.
bool wake(MenuSounds& sounds)
{
    // On failure resting stays true, so every later play tries to open the device again.
    sounds.device = SDL_OpenAudioDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, nullptr);
    if (sounds.device == 0) {
        return false;
    }
    sounds.resting = false;
    for (SDL_AudioStream* stream : sounds.stream) {
        if (stream != nullptr) {
            SDL_BindAudioStream(sounds.device, stream);
        }
    }
    return true;
}

} // namespace

void play_menu_sound(MenuSounds& sounds, int index)
{
    if (index < 0 || index > 1 || sounds.stream[index] == nullptr) {
        return;
    }
    if (sounds.resting && !wake(sounds)) {
        return;
    }
    // A rest now needs two more silent passes: one to record when the silence began and one at
    // least quiet_ns after it.
    sounds.silent_since_ns = 0;
    // Clearing first drops what is left of an earlier play, so a quick repeat starts the sound
    // over instead of queuing behind it.
    SDL_ClearAudioStream(sounds.stream[index]);
    SDL_PutAudioStreamData(sounds.stream[index], sounds.data[index], static_cast<int>(sounds.length[index]));
}

void rest_menu_sounds(MenuSounds& sounds, std::uint64_t now_ns)
{
    // A device that is resting or was never opened has nothing to close.
    if (sounds.device == 0) {
        return;
    }
    for (SDL_AudioStream* stream : sounds.stream) {
        // Data still available means the device has not yet pulled all of a sound, so the quiet
        // count starts over.
        if (stream != nullptr && SDL_GetAudioStreamAvailable(stream) > 0) {
            sounds.silent_since_ns = 0;
            return;
        }
    }
    // The first silent pass only records the time; silent from 5 s, a pass at 6.5 s returns below,
    // and a pass at 7 s (2 s on, not under quiet_ns) closes the device.
    if (sounds.silent_since_ns == 0) {
        sounds.silent_since_ns = now_ns;
        return;
    }
    if (now_ns - sounds.silent_since_ns < MenuSounds::quiet_ns) {
        return;
    }
    // Closing the device unbinds the streams; they are bound again when it
    // opens.
    SDL_CloseAudioDevice(sounds.device);
    sounds.device = 0;
    sounds.resting = true;
    sounds.silent_since_ns = 0;
}

} // namespace sdlfe
