#ifndef UI_MENU_SOUNDS_H
#define UI_MENU_SOUNDS_H

#include <SDL3/SDL_audio.h>

#include <cstdint>
#include <string>

namespace sdlfe {

// The menu's two sounds: index 0 the rollover ("hover.wav"), index 1 the
// select ("click.wav"). Fed from the main thread only.
struct MenuSounds {
    // How long both sounds stay silent before the device is closed: SDL's
    // device thread plays silence for as long as it is open.
    static constexpr std::uint64_t quiet_ns = 2'000'000'000;

    SDL_AudioDeviceID device = 0;
    SDL_AudioStream* stream[2] = {nullptr, nullptr};
    std::uint8_t* data[2] = {nullptr, nullptr};
    std::uint32_t length[2] = {0, 0};
    // The device was closed while the sounds were silent; the next sound
    // opens it again.
    bool resting = false;
    // Since when both sounds have had nothing left to play (SDL_GetTicksNS),
    // 0 while one plays.
    std::uint64_t silent_since_ns = 0;

    // Opens the default playback device and binds a stream for each sound
    // found in `folder`, at its gain (0 for both when `mute`, as a scripted
    // run may ask). Returns how many sounds will play; with none the device
    // is closed again. The audio subsystem must be up.
    int open(const std::string& folder, float hover_gain, float select_gain, bool mute);

    // Destroys the streams, frees the samples and closes the device.
    void close();
};

// Brings audio up and opens the sounds from the assets folder at the gains
// of the settings, or muted. A failure leaves the menu silent.
void open_menu_sounds(MenuSounds& sounds, bool mute);

// The screen builder's call: opens the sounds on the first call while they
// are allowed. `opened` is set first, so a failure is never tried again.
void open_menu_sounds_once(MenuSounds& sounds, bool allowed, bool& opened, bool mute);

// Plays one sound from its start, cutting off what of it still plays. A
// resting device is opened again first; when that fails the sound is
// silent.
void play_menu_sound(MenuSounds& sounds, int index);

// Called once a pass: closes the device once both sounds have had nothing
// left to play for quiet_ns; they keep their streams and data.
void rest_menu_sounds(MenuSounds& sounds, std::uint64_t now_ns);

} // namespace sdlfe

#endif
