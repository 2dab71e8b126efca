#ifndef ORVEX_PROCESS_OUTPUT_WAIT_H
#define ORVEX_PROCESS_OUTPUT_WAIT_H

#include <SDL3/SDL_iostream.h>

namespace orvex {

// Waits up to `ms` milliseconds for a child's output stream to have
// something to read or to close, whichever comes first, so that a child
// that ends is noticed at once rather than at the next poll. A null stream,
// or one without a descriptor, waits the whole time.
void wait_for_output(SDL_IOStream* stream, int ms);

} // namespace orvex

#endif
