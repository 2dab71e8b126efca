// A small ISO 9660 writer for hostile disc images: directory records,
// extents and lengths are set by hand, so an image can hold what no
// mastering tool writes (loops, records that lie about their length, extents
// past the end). Sectors are the 2048-byte ones of a cooked image;
// raw_sectors (raw_sectors.h) wraps the result as a raw one.
#ifndef TESTS_SUPPORT_ISO_WRITER_H
#define TESTS_SUPPORT_ISO_WRITER_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kv3test {

// One directory record, written field by field as given.
struct IsoRecord {
    // The identifier as recorded: "SETUP.EXE;1", "README.;1", "DATA"; at
    // most 222 bytes are written.
    std::string name;
    // The first sector and the data length in bytes.
    std::uint32_t extent = 0;
    std::uint32_t length = 0;
    // Sets the directory flag (bit 1 of the file flags).
    bool directory = false;
    // The record's length byte; 0 writes the standard one (33 bytes and the
    // name, made even when that stays below 256). Any other value (1 to 255) is written as given, and
    // the record takes that many bytes: the name cut, or zeros after it.
    int size = 0;
};

// The records of a directory's own entry (identifier 0x00) and its parent's
// (0x01), which readers skip.
IsoRecord iso_self(std::uint32_t extent, std::uint32_t length);
IsoRecord iso_parent(std::uint32_t extent, std::uint32_t length);

// The bytes of one record.
std::string iso_record_bytes(const IsoRecord& record);

// An image of 2048-byte sectors, zero until written; it grows to hold what
// is put into it.
class IsoImage {
public:
    static constexpr std::uint32_t kSectorBytes = 2048;

    // Sector 16: a primary volume descriptor whose root record names
    // `root_extent` and `root_length`, labelled `label` (up to 32 bytes,
    // padded with spaces); sector 17: the descriptor set's terminator.
    void descriptor(std::uint32_t root_extent, std::uint32_t root_length, const std::string& label = "");

    // Writes the records one after another from the start of sector
    // `extent`, each in one sector: a record that would cross a sector's end
    // begins the next one, as the standard has it. Gives the directory's
    // length: its sectors times 2048 (2048 for no records).
    std::uint32_t directory(std::uint32_t extent, const std::vector<IsoRecord>& records);

    // Bytes at byte position `at`, or at the start of a sector.
    void put(std::uint64_t at, const std::string& bytes);
    void put_sector(std::uint32_t sector, const std::string& bytes) { put(std::uint64_t{sector} * kSectorBytes, bytes); }

    // The image: every sector written so far, the last one padded.
    const std::string& bytes() const { return image; }

    // Writes the image to `path` (making its folder when missing), then
    // extends the file with a hole to `size` bytes when that is larger. False
    // when it cannot be written.
    bool write(const std::filesystem::path& path, std::uint64_t size = 0) const;

private:
    std::string image;
};

} // namespace kv3test

#endif
