/*
 * Runs curl as an SDL child process and reads its combined output. start_curl launches it;
 * read_curl_output and wait_curl_output poll the pipe while it runs; drain_curl_output collects
 * what is left once it ends; kill_curl stops it and releases it. Every read goes through one
 * helper that gives 0 when the process has no output stream.
 */
#include "net/curl_child.h"

#include "net/child_process.h"
#include "orvex/process/output_wait.h"

#include <SDL3/SDL.h>

namespace sdlfe {

SDL_Process* start_curl(std::vector<std::string> const& args)
{
    std::vector<char const*> argv;
    // argv points into the strings of `args` and ends with the null that the process argument list
    // needs.
    argv.reserve(args.size() + 1);
    for (std::string const& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);

    SDL_PropertiesID const props = SDL_CreateProperties();
    // A zero id means the properties could not be made, so no process is started.
    if (props == 0) return nullptr;
    SDL_SetPointerProperty(props, SDL_PROP_PROCESS_CREATE_ARGS_POINTER, argv.data());
    SDL_SetNumberProperty(props, SDL_PROP_PROCESS_CREATE_STDIN_NUMBER, SDL_PROCESS_STDIO_NULL);
    SDL_SetNumberProperty(props, SDL_PROP_PROCESS_CREATE_STDOUT_NUMBER, SDL_PROCESS_STDIO_APP);
    SDL_SetBooleanProperty(props, SDL_PROP_PROCESS_CREATE_STDERR_TO_STDOUT_BOOLEAN, true);
    SDL_Process* const process = create_process(props);
    // The properties are needed only for the creation call.
    SDL_DestroyProperties(props);
    return process;
}

namespace {

size_t read_piece(SDL_Process* process, char* buffer, size_t size)
{
    SDL_IOStream* const out = SDL_GetProcessOutput(process);
    return out == nullptr ? 0 : SDL_ReadIO(out, buffer, size);
}

}  // namespace

size_t read_curl_output(SDL_Process* process, orvex::ChildOutput& captured)
{
    char buffer[4096];
    // The 4096-byte buffer caps each read.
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
    // The kill is forced, then the blocking wait reaps the child before SDL_DestroyProcess frees
    // its handle.
    SDL_KillProcess(process, true);
    SDL_WaitProcess(process, true, nullptr);
    SDL_DestroyProcess(process);
}

}  // namespace sdlfe
