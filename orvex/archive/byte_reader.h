#ifndef ORVEX_ARCHIVE_BYTE_READER_H
#define ORVEX_ARCHIVE_BYTE_READER_H

#include <functional>

namespace orvex {

// A source of bytes read in pieces, front to back: called with a
// destination and a count (at least 1), it writes at most that many bytes
// and returns how many it wrote; 0 is the end of the data, a negative value
// an error or a cancel. It may give fewer bytes than asked at any call, so
// callers loop, and take any answer below 1 as the end of their reading.
// The readers the kit makes keep their position in shared state: copies
// read one stream.
using ByteReader = std::function<long(unsigned char*, unsigned long)>;

} // namespace orvex

#endif
