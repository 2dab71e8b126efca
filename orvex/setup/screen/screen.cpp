/*
 * Builds, tears down and logs for the setup window's Screen. The destructor stops and joins every
 * thread before removing the folders they and the job write, then frees textures and the renderer
 * before the window.
 */
#include "orvex/setup/screen/screen.h"

#include "orvex/update/originals/original_work_folder.h"

#include <SDL3/SDL_audio.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_render.h>
#include <SDL3/SDL_video.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace orvex::sdl {

Screen::Screen(const Game& game_in, const Theme& theme_in, SetupOptions options_in)
    : game(&game_in), theme(&theme_in), options(std::move(options_in))
{
}

Screen::~Screen()
{
    // Raised first so the ask threads can see it and end before they are joined.
    stop.exchange(true);
    end_work();
    if (catalog_thread.joinable()) {
        catalog_thread.join();
    }
    if (needs_thread.joinable()) {
        needs_thread.join();
    }
    // Only after the job has ended and both ask threads are joined.
    remove_stale_original_folders(needs_folder);
    remove_download();
    remove_stale_original_folders(originals_folder);
    for (SDL_Texture* texture : {logo, backdrop, header, button_art}) {
        if (texture != nullptr) {
            SDL_DestroyTexture(texture);
        }
    }
    if (audio_stream != nullptr) {
        SDL_DestroyAudioStream(audio_stream);
        // play_sound keeps the audio subsystem only while it has a stream.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bold.clear();
    medium.clear();
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
    }
}

void Screen::log(const char* format, const std::string& first, const std::string& second) const
{
    std::string line;
    int filled = 0;
    // Each "%s" takes first, then second, then nothing: "a %s b %s c %s" with "x" and "y" gives "a
    // x b y c "; any other % stays as written.
    for (const char* at = format; *at != '\0'; ++at) {
        if (at[0] == '%' && at[1] == 's') {
            line += filled == 0 ? first : filled == 1 ? second : std::string();
            ++filled;
            ++at;
        } else {
            line += *at;
        }
    }
    if (options.log_hook) {
        options.log_hook(line);
        return;
    }
    line = options.log_prefix + line + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void Screen::remove_download()
{
    if (downloaded_file.empty()) {
        return;
    }
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing; the line is logged and the record
    // cleared either way.
    std::filesystem::remove(downloaded_file, ec);
    log("original: %s deleted", std::filesystem::path(downloaded_file).filename().string());
    downloaded_file.clear();
}

} // namespace orvex::sdl
