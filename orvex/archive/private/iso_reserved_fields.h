// For the archive reader and its tests only.
#ifndef ORVEX_ARCHIVE_PRIVATE_ISO_RESERVED_FIELDS_H
#define ORVEX_ARCHIVE_PRIVATE_ISO_RESERVED_FIELDS_H

#include "orvex/archive/byte_reader.h"

namespace orvex {

// The image stream with the unused and reserved bytes of its primary volume
// descriptors (within its first 64 KiB) served as zero: byte 7, 72 to 79, 88
// to 119, 882 and 1395 to 2047 of each. Some disc makers leave stray bytes
// there, and libarchive then refuses the image. The first 64 KiB are read at
// once; an error of the source while they are read ends them early.
ByteReader reserved_fields_cleared(ByteReader source);

} // namespace orvex

#endif
