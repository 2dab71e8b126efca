/*
 * Keeps the game's side of the ready-file handshake in two file-scope values: the armed path and
 * whether the first frame was already announced. set_ready_file arms or rearms them, write_status
 * keeps PATH.status current, and first_frame_shown announces once by clearing the status and
 * creating PATH.
 */
#include "startup/ready_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include <SDL3/SDL_timer.h>

namespace sdlfe {

namespace {

std::string ready_path;
bool told = false;

} // namespace

void set_ready_file(const std::string& path)
{
    ready_path = path;
    told = false;
}

void write_status(const std::string& text)
{
    if (ready_path.empty()) {
        return;
    }
    const std::filesystem::path status = ready_path + ".status";
    std::error_code ec;
    if (text.empty()) {
        std::filesystem::remove(status, ec);
        return;
    }
    const std::filesystem::path fresh = ready_path + ".status.new";
    // The "e" mode opens the file close-on-exec, so started programs do not inherit it.
    std::FILE* file = std::fopen(fresh.c_str(), "wbe");
    if (file == nullptr) {
        return;
    }
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    std::filesystem::remove(status, ec);
    std::filesystem::rename(fresh, status, ec);
}

void first_frame_shown()
{
    if (told || ready_path.empty()) {
        return;
    }
    // Set before any file work, so a failed create is not retried on later frames.
    told = true;
    write_status(std::string());
    if (std::FILE* file = std::fopen(ready_path.c_str(), "wbe")) {
        std::fclose(file);
    }
    std::printf("kv3: first frame shown %llu ms after the start (the launcher told)\n",
                static_cast<unsigned long long>(SDL_GetTicks()));
    std::fflush(stdout);
}

} // namespace sdlfe
