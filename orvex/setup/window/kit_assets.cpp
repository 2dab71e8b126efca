/*
 * Turns the kit theme's files into what the setup window draws and plays: pictures become textures
 * of the Screen's renderer, and font and sound bytes come from theme_font and theme_sound. A theme
 * path that is set but names no regular file is logged once by note_missing before those bytes are
 * used. Pictures come only from a file, so an empty path quietly gives null. The renderer must
 * already exist when pictures are loaded, because their textures are made from it.
 */
#include "orvex/setup/window/kit_assets.h"

#include "orvex/sdl/pictures/png_picture.h"
#include "orvex/sdl/theme/theme_assets.h"

#include <SDL3/SDL_audio.h>
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_render.h>
#include <SDL3/SDL_surface.h>

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

namespace orvex::sdl {

namespace {

// The error_code overload makes a missing or unreachable path answer false instead of throwing.
bool regular_file(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// A theme file that is named but is no file to read is said once, before
// the embedded default stands in for it.
void note_missing(const Screen& screen, const std::string& path)
{
    if (!path.empty() && !regular_file(path)) {
        screen.log("theme: %s could not be read", path);
    }
}

} // namespace

SDL_Texture* load_kit_picture(Screen& screen, const std::string& path, int* width, int* height)
{
    if (path.empty()) {
        return nullptr;
    }
    SDL_Surface* surface = load_png(path);
    if (surface == nullptr) {
        screen.log("theme: %s could not be read", path);
        return nullptr;
    }
    if (width != nullptr) {
        *width = surface->w;
    }
    if (height != nullptr) {
        *height = surface->h;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(screen.renderer, surface);
    // The surface is freed whether or not the texture was made. Width and height were read from it
    // first, so they are set even when texture creation fails.
    SDL_DestroySurface(surface);
    if (texture != nullptr) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_LINEAR);
    }
    return texture;
}

void load_kit_font(Screen& screen, Font& font, int face, const std::string& label)
{
    const Theme& theme = *screen.theme;
    // Face 1 uses body_font only when that is set; otherwise the title font's path is checked and
    // named, for face 1 too.
    const std::string& path = face == 1 && !theme.body_font.empty() ? theme.body_font : theme.title_font;
    note_missing(screen, path);
    const std::vector<std::uint8_t> bytes = theme_font(theme, face == 1);
    // The log names the file only when it exists; an embedded face is named by `label`.
    const std::string name = !path.empty() && regular_file(path) ? path : label;
    if (font.load(bytes.data(), bytes.size())) {
        screen.log("font %s", name);
    } else {
        screen.log("font %s: it could not be read, its text will be blank", name);
    }
}

void load_kit_sound(Screen& screen, int which, Sound& sound)
{
    const Theme& theme = *screen.theme;
    const std::string& path = which == 1 ? theme.hover_sound : theme.click_sound;
    note_missing(screen, path);
    sound.gain = which == 1 ? 0.7f : 1.0f;
    const std::vector<std::uint8_t> bytes = theme_sound(theme, which == 1);
    // An empty byte vector never reaches SDL and takes the failure branch below.
    SDL_IOStream* stream = bytes.empty() ? nullptr : SDL_IOFromConstMem(bytes.data(), bytes.size());
    Uint8* samples = nullptr;
    Uint32 length = 0;
    // The call closes the stream, whatever it answers.
    if (stream == nullptr || !SDL_LoadWAV_IO(stream, true, &sound.spec, &samples, &length)) {
        // With no theme path, the log line says "a kit sound" rather than an empty name.
        screen.log("theme: %s could not be read", path.empty() ? std::string("a kit sound") : path);
        // Both are cleared so that a Sound loaded a second time keeps no samples from before.
        sound.samples.reset();
        sound.length = 0;
        return;
    }
    sound.samples.reset(samples);
    sound.length = length;
}

} // namespace orvex::sdl
