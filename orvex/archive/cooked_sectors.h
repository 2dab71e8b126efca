#ifndef ORVEX_ARCHIVE_COOKED_SECTORS_H
#define ORVEX_ARCHIVE_COOKED_SECTORS_H

#include "orvex/archive/byte_reader.h"

namespace orvex {

// The user data of a raw CD image: `raw` gives whole 2352-byte sectors, and
// the stream returned gives the 2048 bytes at `data_offset` of each one (16
// for Mode 1, 24 for Mode 2 Form 1). A short last sector is dropped whole.
// After an error of `raw` every request fails, so no byte of a sector read
// halfway is ever served out of place. Copies of the returned stream share
// one position.
// Example: 3 sectors and 100 bytes give 6144 bytes, then 0.
ByteReader cooked_sectors(ByteReader raw, int data_offset);

} // namespace orvex

#endif
