/*
 * Gives a stream back whole after some of its bytes were taken: one shared Kept record holds those
 * bytes and how many have gone out, and the returned reader serves them first, then hands every
 * later call to `reader`.
 */
#include "orvex/finder/private/prefixed.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>

namespace orvex {

namespace {

struct Kept {
    std::vector<unsigned char> bytes;
    // How many of them were given back.
    unsigned long position = 0;
};

} // namespace

ByteReader prefixed(std::vector<unsigned char> kept, ByteReader reader)
{
    auto state = std::make_shared<Kept>();
    state->bytes = std::move(kept);
    return [state, reader = std::move(reader)](unsigned char* buffer, unsigned long room) -> long {
        if (state->position < state->bytes.size()) {
            // The LONG_MAX bound keeps the count within the long the reader returns.
            const unsigned long n = std::min({room, static_cast<unsigned long>(state->bytes.size()) - state->position,
                                              static_cast<unsigned long>(LONG_MAX)});
            std::memcpy(buffer, state->bytes.data() + state->position, n);
            state->position += n;
            return static_cast<long>(n);
        }
        // With no inner reader, a call past the kept bytes gives -1.
        return reader ? reader(buffer, room) : -1;
    };
}

} // namespace orvex
