#include "orvex/process/output_wait.h"

#include <poll.h>

#include <SDL3/SDL_timer.h>

namespace orvex {

void wait_for_output(SDL_IOStream* stream, int ms)
{
    const int fd = stream == nullptr ? -1
                                     : static_cast<int>(SDL_GetNumberProperty(
                                           SDL_GetIOProperties(stream), SDL_PROP_IOSTREAM_FILE_DESCRIPTOR_NUMBER, -1));
    if (fd < 0) {
        SDL_Delay(static_cast<Uint32>(ms));
        return;
    }
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) > 0 && (p.revents & POLLIN) == 0) {
        // The pipe closed: the child is ending. Give it a moment to be
        // reaped rather than spin on the closed pipe.
        SDL_Delay(1);
    }
}

} // namespace orvex
