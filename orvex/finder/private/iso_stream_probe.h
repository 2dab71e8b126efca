// For the file finder and its tests only.
#ifndef ORVEX_FINDER_PRIVATE_ISO_STREAM_PROBE_H
#define ORVEX_FINDER_PRIVATE_ISO_STREAM_PROBE_H

#include "orvex/archive/byte_reader.h"
#include "orvex/finder/file_probes.h"

#include <string>
#include <vector>

namespace orvex {

// What one forward pass over a disc image stream learnt. Fields are set in
// this order as the pass gets that far; whatever goes wrong leaves those
// already set and the rest cleared.
struct StreamDisc {
    // Sector 16 is a volume descriptor with the identifier "CD001".
    bool iso = false;
    // The stream holds raw 2352-byte CD sectors.
    bool raw = false;
    // For raw sectors, where the 2048 bytes of user data begin in each: 16,
    // or 24 for Mode 2; 0 for an image of 2048-byte sectors.
    int data_offset = 0;
    // The volume identifier, its trailing spaces (0x20 only) cut.
    std::string label;
    // The probe whose file was read, or null; not owned.
    const FileProbe* probe = nullptr;
    // That file, whole.
    std::vector<unsigned char> bytes;
};

// Reads a disc image that can only be read once, front to back (a member of
// an archive), and learns whether it is an ISO 9660 disc, the kind of its
// sectors, its label and the content of the first file of its root
// directory whose name (";" and what follows cut, A to Z made small) is one
// of `probes`' names, compared byte for byte in list order: a probe written
// in capitals never matches. Only a file lying behind the directory sector
// that lists it, of at most its probe's `largest` bytes, is read; the first
// match ends the walk either way (a directory record is taken like a file).
// The stream is read no further than needed: the first 39,984 bytes
// decide the kind (raw when they begin with the CD sync pattern, else plain
// when "CD001" stands at byte 32,769), then sectors are read and dropped up
// to the descriptor, the root and the file; only the head, one sector and
// the file are held. A sector's records end at a record shorter than 34
// bytes or one that does not lie whole in the sector (fixed fields, name and
// all), so nothing past a sector is ever read. Never fails loudly.
StreamDisc probe_iso_stream(const ByteReader& reader, const std::vector<const FileProbe*>& probes);

} // namespace orvex

#endif
