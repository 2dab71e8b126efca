#ifndef ORVEX_ARCHIVE_ARCHIVE_READER_H
#define ORVEX_ARCHIVE_ARCHIVE_READER_H

#include "orvex/archive/byte_reader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace orvex {

// The entries of an archive (zip, 7z, rar, tar compressed with gzip, bzip2,
// xz, lzma or zstd, ISO 9660) as a plain sequence, from a file or from a
// byte stream, so that an archive inside another one is read without
// unpacking it first. Nothing is read through an outside program: other
// kinds do not open. Use: one open call, then next() and read() (or
// entry_stream()) until next() gives false; false with an empty `error` is
// the normal end.
//
// Entry names come as the archive holds them, backslashes made '/': they may
// be absolute or hold "..", and a caller that writes files checks them.
class ArchiveReader {
public:
    struct Impl;

    struct Entry {
        std::string name;
        // -1 when the archive does not say.
        std::int64_t size = -1;
        bool folder = false;
        // Neither a folder nor a regular file, or a hard or symbolic link.
        bool odd = false;
        // The mode without its file-type bits.
        std::uint32_t perm = 0;
    };

    ArchiveReader();
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // Each open call drops what an earlier one opened. On false `error`
    // says why; a later next() then fails with libarchive's own text.
    bool open_file(const std::string& path);
    bool open_stream(ByteReader source);
    // The stream as an ISO 9660 image and nothing else; the unused and
    // reserved bytes of its primary volume descriptors are read as zero.
    bool open_iso_stream(ByteReader source);

    // Moves to the next entry. False at the end (`error` untouched) or on
    // damage (`error` set); `entry` is then left as it was.
    bool next(Entry& entry);

    // Up to `count` bytes of the current entry; 0 at its end, -1 on damage
    // (`error` set) or, leaving `error` alone, before any entry.
    std::int64_t read(unsigned char* destination, std::size_t count);

    // A stream over read() of whatever entry is current when it is called.
    // It points at this reader, which must outlive it.
    ByteReader entry_stream();

    // libarchive's name for the format; empty before it is known.
    std::string format_name() const;

    // Bytes taken from the raw input so far (before decompression), for
    // progress against a file's size.
    std::int64_t packed_bytes_read() const;

    // Whether moving past the unread rest of the current entry unpacks it:
    // under a compression (.tar.xz, .tgz), in a 7-Zip or RAR archive (a
    // solid one is one stream), and for an entry whose size is not told (a
    // zip member that carries it after its data). next() does that inside
    // libarchive, where nothing can stop it, and a small archive may unpack
    // to gigabytes: a caller that must answer a cancel reads the rest itself
    // first. Elsewhere next() seeks past the rest. False before any entry.
    bool skip_unpacks() const;

    std::string error;

private:
    // Puts a new state with a new handle in place, then drops the old one.
    void start_fresh(bool iso_only);
    bool opened(int result, const char* fallback);

    std::unique_ptr<Impl> impl;
};

// Whether this build reads archives: it always does.
bool archives_supported();

// True when the name, ASCII letters folded, ends in .zip, .7z, .rar, .tar,
// .tgz, .tar.gz, .tar.xz, .txz, .gz, .xz or .iso. Only the end of the text
// is looked at: "Game.ZIP" and "x.tar.xz" pass, "archive.zipx" and "7z" not.
bool is_archive_name(const std::string& name);

} // namespace orvex

#endif
