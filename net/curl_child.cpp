#include "net/curl_child.h"

#include "net/child_process.h"

#include <SDL3/SDL.h>

#include <poll.h>

#include <chrono>
#include <thread>

namespace sdlfe {

SDL_Process* start_curl(std::vector<std::string> const& args)
{
    return create_process({.args = args, .output = SDL_PROCESS_STDIO_APP, .errors_to_output = true});
}

namespace {

size_t read_piece(SDL_Process* process, char* buffer, size_t size)
{
    SDL_IOStream* const out = SDL_GetProcessOutput(process);
    return out == nullptr ? 0 : SDL_ReadIO(out, buffer, size);
}

}  // namespace

size_t read_curl_output(SDL_Process* process, ChildOutput& captured)
{
    char buffer[4096];
    size_t const got = read_piece(process, buffer, sizeof buffer);
    captured.add(buffer, got);
    return got;
}

void wait_curl_output(SDL_Process* process, int ms)
{
    SDL_IOStream* const out = SDL_GetProcessOutput(process);
    int const fd = out == nullptr ? -1
                                  : static_cast<int>(SDL_GetNumberProperty(
                                        SDL_GetIOProperties(out), SDL_PROP_IOSTREAM_FILE_DESCRIPTOR_NUMBER, -1));
    if (fd < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) > 0 && (p.revents & POLLIN) == 0) {
        // The pipe closed: curl is ending. Give it a moment to be reaped
        // rather than spin on the closed pipe.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void drain_curl_output(SDL_Process* process, ChildOutput& captured)
{
    captured.drain([process](char* buffer, size_t size) { return read_piece(process, buffer, size); }, 2000);
}

void kill_curl(SDL_Process* process)
{
    SDL_KillProcess(process, true);
    SDL_WaitProcess(process, true, nullptr);
    SDL_DestroyProcess(process);
}

}  // namespace sdlfe
