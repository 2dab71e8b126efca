/*
 * Runs curl as an SDL child process with its output and errors on one pipe, and reads that pipe
 * into an orvex::ChildOutput in pieces of at most 4096 bytes. A caller starts it, alternates
 * read_curl_output and wait_curl_output while polling, then drains after curl exits or calls
 * kill_curl.
 */
#include "net/transfers/curl_child.h"

#include "net/process/child_process.h"
#include "orvex/process/output_wait.h"

#include <SDL3/SDL.h>

namespace sdlfe {

SDL_Process* start_curl(std::vector<std::string> const& args)
{
    return create_process({.args = args, .output = SDL_PROCESS_STDIO_APP, .errors_to_output = true});
}

namespace {

size_t read_piece(SDL_Process* process, char* buffer, size_t size)
{
    SDL_IOStream* const out = SDL_GetProcessOutput(process);
    // A missing output stream reads as 0 bytes, the same as an empty pipe.
    return out == nullptr ? 0 : SDL_ReadIO(out, buffer, size);
}

}  // namespace

size_t read_curl_output(SDL_Process* process, orvex::ChildOutput& captured)
{
    char buffer[4096];
    size_t const got = read_piece(process, buffer, sizeof buffer);
    captured.add(buffer, got);
    return got;
}

void wait_curl_output(SDL_Process* process, int ms)
{
    orvex::wait_for_output(SDL_GetProcessOutput(process), ms);
}

void drain_curl_output(SDL_Process* process, orvex::ChildOutput& captured)
{
    captured.drain([process](char* buffer, size_t size) { return read_piece(process, buffer, size); }, 2000);
}

void kill_curl(SDL_Process* process)
{
    // The blocking wait comes before destroy, so the handle is released only once the process has
    // ended.
    SDL_KillProcess(process, true);
    SDL_WaitProcess(process, true, nullptr);
    SDL_DestroyProcess(process);
}

}  // namespace sdlfe
