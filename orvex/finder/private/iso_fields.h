// For the finder's disc readers and their tests only: where ISO 9660
// (ECMA-119) keeps what the readers take from a disc. Numbers are read from
// the little-endian half of the standard's both-byte-order fields.
#ifndef ORVEX_FINDER_PRIVATE_ISO_FIELDS_H
#define ORVEX_FINDER_PRIVATE_ISO_FIELDS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orvex::iso {

// The user data of one logical sector.
inline constexpr std::uint32_t kSectorBytes = 2048;
// A raw CD sector: sync, header (and for Mode 2 a subheader), the user data
// and the error-correction bytes.
inline constexpr std::uint32_t kRawSectorBytes = 2352;
inline constexpr std::uint64_t kDescriptorSector = 16;

// A raw sector begins with the CD sync pattern; its header's last byte is
// the sector's mode.
inline constexpr unsigned char kSyncPattern[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
inline constexpr std::size_t kRawSectorMode = 15;

// The primary volume descriptor.
inline constexpr std::size_t kDescriptorType = 0;       // 1 for a primary one
inline constexpr std::size_t kDescriptorStandard = 1;   // "CD001", 5 bytes
inline constexpr std::size_t kDescriptorLabel = 40;     // 32 bytes, space-padded
inline constexpr std::size_t kDescriptorRootRecord = 156;

// A directory record.
inline constexpr std::size_t kRecordExtent = 2;
inline constexpr std::size_t kRecordLength = 10;
inline constexpr std::size_t kRecordFlags = 25;
inline constexpr std::size_t kRecordNameLength = 32;
inline constexpr std::size_t kRecordName = 33;
inline constexpr unsigned char kDirectoryFlag = 0x02;

// Whether the 12 bytes at `bytes` are the sync pattern of a raw sector.
inline bool is_sync_pattern(const unsigned char* bytes)
{
    return std::memcmp(bytes, kSyncPattern, sizeof kSyncPattern) == 0;
}

// Where the user data begin in a raw sector of mode `mode`: 24 for Mode 2
// (Form 1: after an 8-byte subheader), 16 for Mode 1 and anything else.
inline std::uint32_t raw_data_offset(unsigned char mode)
{
    return mode == 2 ? 24 : 16;
}

inline std::uint32_t little_endian_32(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

} // namespace orvex::iso

#endif
