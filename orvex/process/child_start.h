#ifndef ORVEX_PROCESS_CHILD_START_H
#define ORVEX_PROCESS_CHILD_START_H

#include <string>
#include <vector>

#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_process.h>
#include <SDL3/SDL_stdinc.h>

namespace orvex {

// How one child program is started through SDL. The defaults are SDL's
// own: standard input reads nothing, output and error go where ours go.
struct ChildStart {
    // The argument vector, the program first: never a shell line.
    std::vector<std::string> args;
    SDL_ProcessIO input = SDL_PROCESS_STDIO_NULL;
    SDL_ProcessIO output = SDL_PROCESS_STDIO_INHERITED;
    SDL_ProcessIO errors = SDL_PROCESS_STDIO_INHERITED;
    // With output SDL_PROCESS_STDIO_REDIRECT: the stream it goes to. Stays
    // the caller's; the child holds a copy of its descriptor.
    SDL_IOStream* output_stream = nullptr;
    // Standard error goes where standard output goes (errors is then unused).
    bool errors_to_output = false;
    // Started in a session of its own, apart from our terminal; nobody
    // learns its exit code.
    bool background = false;
    // The child's whole environment, the caller's; null hands on SDL's
    // environment of this process.
    SDL_Environment* environment = nullptr;
};

// The program followed by its arguments, as ChildStart::args takes them.
std::vector<std::string> program_and_args(const std::string& program, const std::vector<std::string>& args);

// Starts the child `start` describes, under process_mutex (spawn_locked).
// Whatever this process holds open or has done with its signals, the child
// gets standard input, output and error only, no blocked signal, and
// SIGPIPE at its default action. Null when it could not start: SDL_GetError
// says why ("posix_spawn() failed: ..." when the spawn itself failed).
SDL_Process* start_child(const ChildStart& start);

} // namespace orvex

#endif
