#ifndef ORVEX_ARCHIVE_BYTE_READER_H
#define ORVEX_ARCHIVE_BYTE_READER_H

#include <functional>

namespace orvex {

// A source of bytes read in pieces: called with a destination and a count,
// it writes at most that many bytes and returns how many it wrote; 0 is the
// end of the data, a negative value an error.
using ByteReader = std::function<long(unsigned char*, unsigned long)>;

} // namespace orvex

#endif
