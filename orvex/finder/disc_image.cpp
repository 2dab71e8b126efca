#include "orvex/finder/disc_image.h"

#include "orvex/finder/private/iso_fields.h"
#include "orvex/files/io/fd_io.h"
#include "orvex/files/io/file_handle.h"
#include "orvex/files/io/regular_file.h"
#include "orvex/text/ascii_lower.h"
#include "orvex/text/saturating.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include <sys/types.h>
#include <unistd.h>

namespace orvex {

namespace {

// The furthest a file position can go.
constexpr std::uint64_t kLastPosition = INT64_MAX;

// Reads `count` bytes at `position` of the stream; false on a failed seek
// or a short read.
bool read_at(std::FILE* file, std::uint64_t position, std::uint64_t count, unsigned char* into)
{
    return ::fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0 &&
           std::fread(into, 1, count, file) == count;
}

} // namespace

DiscImage::~DiscImage()
{
    if (file != nullptr) {
        std::fclose(file);
    }
}

bool DiscImage::read_sectors(std::uint64_t sector, std::uint32_t offset, std::uint64_t count, void* buffer)
{
    if (count == 0) {
        return true;
    }
    if (file == nullptr || offset >= iso::kSectorBytes || base_offset < 0) {
        return false;
    }
    auto* into = static_cast<unsigned char*>(buffer);
    // Worked out saturating: a position that does not fit is refused, never
    // wrapped round to other bytes of the image.
    const auto position = [this](std::uint64_t at, std::uint64_t inside) {
        return add_saturated(multiply_saturated(at, sector_size),
                             add_saturated(static_cast<std::uint64_t>(base_offset), data_offset + inside));
    };
    if (sector_size == iso::kSectorBytes && data_offset == 0) {
        // Cooked sectors lie end to end: one seek and one read for the run.
        const std::uint64_t start = position(sector, offset);
        return add_saturated(start, count) <= kLastPosition && read_at(file, start, count, into);
    }
    while (count > 0) {
        const std::uint64_t start = position(sector, offset);
        const std::uint64_t piece = std::min<std::uint64_t>(count, iso::kSectorBytes - offset);
        if (add_saturated(start, piece) > kLastPosition || !read_at(file, start, piece, into)) {
            return false;
        }
        into += piece;
        count -= piece;
        offset = 0;
        ++sector;
    }
    return true;
}

bool DiscImage::read_file(const DiscFile& entry, std::uint64_t offset, std::uint64_t count, void* buffer)
{
    // Not offset + count, which can wrap round to a small number.
    if (count > entry.size || offset > entry.size - count) {
        return false;
    }
    if (folder.empty()) {
        const std::uint64_t sector = add_saturated(entry.first_sector, offset / iso::kSectorBytes);
        return read_sectors(sector, static_cast<std::uint32_t>(offset % iso::kSectorBytes), count, buffer);
    }
    const FileHandle opened(open_regular_file((std::filesystem::path(folder) / entry.name).string()));
    if (!opened.is_open() || offset > kLastPosition ||
        ::lseek(opened.get(), static_cast<off_t>(offset), SEEK_SET) < 0) {
        return false;
    }
    auto* into = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        const ssize_t got = read_retrying(opened.get(), into, count);
        if (got <= 0) {
            return false;
        }
        into += got;
        count -= static_cast<std::uint64_t>(got);
    }
    return true;
}

const DiscFile* DiscImage::find(const std::string& name) const
{
    const std::string wanted = ascii_lower(name);
    for (const DiscFile& entry : files) {
        if (entry.name.size() == wanted.size() && ascii_lower(entry.name) == wanted) {
            return &entry;
        }
    }
    return nullptr;
}

std::string describe_source(const DiscImage& image)
{
    if (!image.folder.empty()) {
        return "folder";
    }
    if (image.sector_size == iso::kSectorBytes) {
        return "ISO image";
    }
    return "raw image (" + std::to_string(image.sector_size) + "-byte sectors)";
}

} // namespace orvex
