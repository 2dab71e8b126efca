#include "orvex/finder/private/iso_stream_probe.h"

#include "orvex/archive/cooked_sectors.h"
#include "orvex/finder/private/iso_fields.h"
#include "orvex/finder/private/prefixed.h"
#include "orvex/finder/private/walk_names.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace orvex {

namespace {

using namespace iso;

// Enough raw sectors to hold sector 16 of a plain image.
constexpr std::size_t kHeadBytes = 17 * kRawSectorBytes;
// Where the identifier of a plain image's sector 16 lies.
constexpr std::size_t kPlainStandardAt = kDescriptorSector * kSectorBytes + kDescriptorStandard;
constexpr std::size_t kLabelBytes = 32;
// A record's fixed fields and at least one byte of name.
constexpr std::size_t kShortestRecord = kRecordName + 1;
// The file's bytes are held back from memory until they come: a record may
// claim up to the probe's largest size.
constexpr std::size_t kMostReserved = 16u << 20;

// Calls `reader` for the part of `buffer` still empty until it is full or a
// call gives less than 1 (then kept in `*last` when asked); the bytes placed.
std::size_t fill(const ByteReader& reader, unsigned char* buffer, std::size_t size, long* last = nullptr)
{
    std::size_t got = 0;
    while (got < size) {
        const long n = reader ? reader(buffer + got, size - got) : -1;
        if (n < 1) {
            if (last != nullptr) {
                *last = n;
            }
            break;
        }
        got += std::min(static_cast<std::size_t>(n), size - got);
    }
    return got;
}

// The logical sectors of the stream, read one at a time into one buffer.
class Sectors {
public:
    explicit Sectors(ByteReader reader) : reader_(std::move(reader)), sector_(kSectorBytes) {}

    // Reads and drops sectors until `sector` is in data(). False when the
    // stream passed it already, or ends or fails before.
    bool read_through(std::uint64_t sector)
    {
        if (sector < next_) {
            return false;
        }
        while (next_ <= sector) {
            if (fill(reader_, sector_.data(), kSectorBytes) < kSectorBytes) {
                return false;
            }
            ++next_;
        }
        return true;
    }

    const unsigned char* data() const { return sector_.data(); }
    // The sector the stream comes to next.
    std::uint64_t next() const { return next_; }

private:
    ByteReader reader_;
    // On the heap, where a read past its end shows in the sanitizer build.
    std::vector<unsigned char> sector_;
    std::uint64_t next_ = 0;
};

// The stream of logical sectors of the image, the head given back in front
// of the rest; null when the head shows neither kind of image.
ByteReader sector_stream(const ByteReader& reader, StreamDisc& disc)
{
    std::vector<unsigned char> head(kHeadBytes);
    long ended = 1;
    head.resize(fill(reader, head.data(), head.size(), &ended));
    // A stream that ended or failed within the head is not asked again: its
    // answer stands for whatever would come after the head.
    ByteReader rest = reader;
    if (ended < 1) {
        rest = [ended](unsigned char*, unsigned long) { return ended; };
    }
    if (head.size() >= kRawSectorBytes && is_sync_pattern(head.data())) {
        disc.raw = true;
        disc.data_offset = static_cast<int>(raw_data_offset(head[kRawSectorMode]));
        return cooked_sectors(prefixed(std::move(head), std::move(rest)), disc.data_offset);
    }
    if (head.size() >= kPlainStandardAt + 5 && std::memcmp(head.data() + kPlainStandardAt, "CD001", 5) == 0) {
        return prefixed(std::move(head), std::move(rest));
    }
    return {};
}

// The record's name as the probes are written: its version (from the first
// ';') cut and A to Z made small.
std::string probe_name(const unsigned char* record)
{
    std::string name(reinterpret_cast<const char*>(record + kRecordName), record[kRecordNameLength]);
    name.erase(std::min(name.find(';'), name.size()));
    return lower_copy(std::move(name));
}

const FileProbe* matching_probe(const std::string& name, const std::vector<const FileProbe*>& probes)
{
    const auto match = std::find_if(probes.begin(), probes.end(),
                                    [&name](const FileProbe* probe) { return probe != nullptr && probe->name == name; });
    return match != probes.end() ? *match : nullptr;
}

// Reads the `size` bytes that begin at sector `first` into the disc for
// `probe`, or leaves it without a probe: too large, lying where the stream
// has passed, or not there whole.
void read_file(Sectors& sectors, std::uint64_t first, std::uint64_t size, const FileProbe* probe, StreamDisc& disc)
{
    if (size > probe->largest || (size > 0 && first < sectors.next())) {
        return;
    }
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size, kMostReserved)));
    for (std::uint64_t sector = first; bytes.size() < size; ++sector) {
        if (!sectors.read_through(sector)) {
            return;
        }
        const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(kSectorBytes, size - bytes.size()));
        bytes.insert(bytes.end(), sectors.data(), sectors.data() + take);
    }
    disc.probe = probe;
    disc.bytes = std::move(bytes);
}

// Walks the records of the root sector in `sectors`. True when a probe
// matched a record with a first sector, which ends the walk whether its
// file was read or not.
bool walk_root_sector(Sectors& sectors, const std::vector<const FileProbe*>& probes, StreamDisc& disc)
{
    std::size_t at = 0;
    while (at < kSectorBytes) {
        const unsigned char* record = sectors.data() + at;
        const std::size_t length = record[0];
        if (length == 0) {
            return false;
        }
        // Records that do not lie whole in the sector end it: none of a
        // well-formed image does, and their fields would be read from past
        // the sector.
        if (length < kShortestRecord || length > kSectorBytes - at ||
            kRecordName + record[kRecordNameLength] > length) {
            return false;
        }
        const FileProbe* probe = matching_probe(probe_name(record), probes);
        const std::uint64_t first = little_endian_32(record + kRecordExtent);
        if (probe != nullptr && first != 0) {
            read_file(sectors, first, little_endian_32(record + kRecordLength), probe, disc);
            return true;
        }
        at += length;
    }
    return false;
}

} // namespace

StreamDisc probe_iso_stream(const ByteReader& reader, const std::vector<const FileProbe*>& probes)
{
    StreamDisc disc;
    ByteReader stream = sector_stream(reader, disc);
    if (!stream) {
        return disc;
    }
    Sectors sectors(std::move(stream));
    if (!sectors.read_through(kDescriptorSector) ||
        std::memcmp(sectors.data() + kDescriptorStandard, "CD001", 5) != 0) {
        return disc;
    }
    disc.iso = true;
    disc.label.assign(reinterpret_cast<const char*>(sectors.data() + kDescriptorLabel), kLabelBytes);
    disc.label.erase(disc.label.find_last_not_of(' ') + 1);

    const unsigned char* root = sectors.data() + kDescriptorRootRecord;
    const std::uint64_t root_first = little_endian_32(root + kRecordExtent);
    const std::uint64_t root_sectors = (std::uint64_t{little_endian_32(root + kRecordLength)} + kSectorBytes - 1) /
                                       kSectorBytes;
    for (std::uint64_t sector = root_first; sector < root_first + root_sectors; ++sector) {
        if (!sectors.read_through(sector) || walk_root_sector(sectors, probes, disc)) {
            break;
        }
    }
    return disc;
}

} // namespace orvex
