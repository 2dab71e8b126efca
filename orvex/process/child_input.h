#ifndef ORVEX_PROCESS_CHILD_INPUT_H
#define ORVEX_PROCESS_CHILD_INPUT_H

#include <string_view>

#include <SDL3/SDL_iostream.h>

namespace orvex {

// What became of a write to a child's standard input.
enum class ChildInput {
    written,      // every byte went into the pipe
    gone,         // the child closed its input (EPIPE): it is already ending
    not_written,  // no stream, or the pipe took nothing (full, or another error)
};

// Writes the bytes to a child's standard input pipe without raising SIGPIPE,
// whatever the process does with that signal and on whichever thread: the
// signal is held back on this thread for the write, and one that the write
// itself raised is taken away again. Never blocks on a non-blocking pipe.
ChildInput write_child_input(SDL_IOStream* input, std::string_view bytes);

} // namespace orvex

#endif
