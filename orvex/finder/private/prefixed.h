// For the file finder and its tests only.
#ifndef ORVEX_FINDER_PRIVATE_PREFIXED_H
#define ORVEX_FINDER_PRIVATE_PREFIXED_H

#include "orvex/archive/byte_reader.h"

#include <vector>

namespace orvex {

// Gives back bytes already taken from a stream to look at them, then goes on
// with the stream itself, so that a later reader sees it whole from its
// first byte. A call never joins kept bytes and fresh ones: at the seam it
// gives only the last kept bytes, and the next call goes to `reader`, whose
// counts, end and errors then pass through unchanged. Copies share one
// position: the kept bytes are given back once in all, and stay in memory
// until the last copy goes.
// Example: 10 kept bytes asked for 4, 4, 4 give 4, 4, 2; the fourth call
// reaches `reader`.
ByteReader prefixed(std::vector<unsigned char> kept, ByteReader reader);

} // namespace orvex

#endif
