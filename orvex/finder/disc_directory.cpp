// The ISO 9660 directory walk of a disc image.
#include "orvex/finder/disc_image.h"

#include "orvex/finder/private/iso_fields.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

using namespace iso;

namespace {

constexpr int kDeepestLevel = 8;
constexpr std::uint64_t kLongestDirectory = 16ull << 20;
constexpr std::size_t kMostFiles = 100000;
// Bounds of the whole walk. No disc holds a tenth of either, but a hostile
// image whose records all point at one directory, or whose deep names are
// listed hundreds of thousands of times, would otherwise read or hold
// gigabytes.
constexpr std::uint64_t kMostWalkBytes = 64ull << 20;
constexpr std::uint64_t kMostNameBytes = 64ull << 20;

// The name an identifier stands for: cut at its version (";1"), and one
// final dot of a name without an extension dropped ("README.;1" is README).
std::string_view listed_name(std::string_view identifier)
{
    std::string_view name = identifier.substr(0, identifier.find(';'));
    if (name.ends_with('.')) {
        name.remove_suffix(1);
    }
    return name;
}

} // namespace

bool DiscImage::read_dir(std::uint64_t extent, std::uint64_t length, const std::string& prefix, int depth)
{
    if (depth == 0) {
        walked_extents_.clear();
        walked_bytes_ = 0;
        name_bytes_ = 0;
    }
    if (depth > kDeepestLevel || length > kLongestDirectory || files.size() > kMostFiles) {
        return false;
    }
    if (length == 0) {
        return true;
    }
    if (!walked_extents_.insert(extent).second || length > kMostWalkBytes - walked_bytes_) {
        return false;
    }
    walked_bytes_ += length;

    std::vector<unsigned char> data(length);
    if (!read_sectors(extent, 0, length, data.data())) {
        return false;
    }
    for (std::uint64_t at = 0; at < length;) {
        const unsigned char* record = data.data() + at;
        const std::uint64_t record_length = record[0];
        if (record_length == 0) {
            // The records of this sector end; the next sector may hold more.
            at = (at / kSectorBytes + 1) * kSectorBytes;
            continue;
        }
        if (record_length <= kRecordName) {
            return false;
        }
        at += record_length;
        if (at > length) {
            return false;
        }
        const std::size_t name_length = record[kRecordNameLength];
        if (record_length < kRecordName + name_length) {
            return false;
        }
        const std::string_view identifier(reinterpret_cast<const char*>(record + kRecordName), name_length);
        if (identifier == std::string_view("\0", 1) || identifier == std::string_view("\1", 1)) {
            // The directory itself and its parent.
            continue;
        }
        const std::string_view name = listed_name(identifier);
        std::string full = prefix.empty() ? std::string(name) : prefix + "/" + std::string(name);
        if (full.size() > kMostNameBytes - name_bytes_) {
            return false;
        }
        name_bytes_ += full.size();
        const std::uint32_t entry_extent = little_endian_32(record + kRecordExtent);
        const std::uint32_t entry_length = little_endian_32(record + kRecordLength);
        if ((record[kRecordFlags] & kDirectoryFlag) != 0) {
            if (!read_dir(entry_extent, entry_length, full, depth + 1)) {
                return false;
            }
        } else {
            files.push_back({std::move(full), entry_length, entry_extent});
        }
    }
    return true;
}

} // namespace orvex
