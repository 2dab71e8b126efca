#include "orvex/process/child_input.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include <pthread.h>
#include <unistd.h>

#include "orvex/files/io/fd_io.h"

namespace orvex {

namespace {

// Holds SIGPIPE back on this thread while it lives. A SIGPIPE that a write
// raised meanwhile is taken off the thread before the old mask comes back,
// unless one was already waiting before: that one is not ours to drop.
class PipeSignalHeld {
public:
    PipeSignalHeld()
    {
        sigemptyset(&pipe_only_);
        sigaddset(&pipe_only_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_only_, &before_);
        sigset_t waiting;
        sigemptyset(&waiting);
        sigpending(&waiting);
        was_waiting_ = sigismember(&waiting, SIGPIPE) == 1;
    }
    ~PipeSignalHeld()
    {
        if (raised_ && !was_waiting_) {
            const timespec no_wait{};
            while (sigtimedwait(&pipe_only_, nullptr, &no_wait) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;
    void note_raised() { raised_ = true; }

private:
    sigset_t pipe_only_{};
    sigset_t before_{};
    bool was_waiting_ = false;
    bool raised_ = false;
};

int descriptor_of(SDL_IOStream* stream)
{
    const SDL_PropertiesID props = SDL_GetIOProperties(stream);
    return static_cast<int>(SDL_GetNumberProperty(props, SDL_PROP_IOSTREAM_FILE_DESCRIPTOR_NUMBER, -1));
}

} // namespace

ChildInput write_child_input(SDL_IOStream* input, std::string_view bytes)
{
    const int fd = input == nullptr ? -1 : descriptor_of(input);
    if (fd < 0) {
        return ChildInput::not_written;
    }
    PipeSignalHeld held;
    errno = 0;
    if (write_whole(fd, bytes.data(), bytes.size())) {
        return ChildInput::written;
    }
    if (errno == EPIPE) {
        held.note_raised();
        return ChildInput::gone;
    }
    return ChildInput::not_written;
}

} // namespace orvex
