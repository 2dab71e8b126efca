// Opening a picked source: a folder, an image, or the data track of a CUE
// sheet.
#include "orvex/finder/disc_image.h"

#include "orvex/files/io/regular_file.h"
#include "orvex/finder/cue_sheet.h"
#include "orvex/finder/private/iso_fields.h"
#include "orvex/text/ascii_lower.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace orvex {

namespace fs = std::filesystem;
using namespace iso;

namespace {

// Folders below this depth (0: the folder's own entries) are not entered,
// so files are listed down to depth 9.
constexpr int kDeepestFolder = 8;
// Entries of every kind looked at in a folder.
constexpr std::size_t kMostFolderEntries = 100000;


// Lists the regular files under `folder` (links to files count; links to
// folders are not followed), by their path below it as listed.
void list_folder(const std::string& folder, std::vector<DiscFile>& files)
{
    std::error_code failed;
    fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied, failed);
    const fs::recursive_directory_iterator end;
    for (std::size_t seen = 0; !failed && entry != end;) {
        if (entry.depth() > kDeepestFolder) {
            entry.disable_recursion_pending();
        }
        std::error_code unknown;
        if (entry->is_regular_file(unknown)) {
            // The iterator's own path, not one with the links resolved: a
            // link to a file elsewhere keeps the name it has in the folder.
            std::string name = entry->path().lexically_relative(folder).generic_string();
            const std::uint64_t size = entry->file_size(unknown);
            files.push_back({std::move(name), unknown ? UINT64_MAX : size, 0});
        }
        entry.increment(failed);
        if (++seen == kMostFolderEntries) {
            break;
        }
    }
}

struct DataTrackFormat {
    const char* mode;
    std::uint32_t sector_size;
    std::uint32_t data_offset;
};

constexpr DataTrackFormat kDataTrackFormats[] = {
    {"MODE1/2352", kRawSectorBytes, 16},
    {"MODE2/2352", kRawSectorBytes, 24},
    {"MODE1/2048", kSectorBytes, 0},
};

// Takes the sheet's first data track into `image`; the image file's path
// into `image_path`. False with `error` set.
bool take_data_track(DiscImage& image, const std::string& sheet, std::string& image_path, std::string& error)
{
    std::vector<CueTrack> tracks;
    if (!parse_cue(sheet, tracks, error)) {
        return false;
    }
    const auto data = std::find_if(tracks.begin(), tracks.end(), [](const CueTrack& t) { return !t.audio; });
    if (data == tracks.end()) {
        error = sheet + ": no data track";
        return false;
    }
    const auto format = std::find_if(std::begin(kDataTrackFormats), std::end(kDataTrackFormats),
                                     [&](const DataTrackFormat& f) { return data->mode == f.mode; });
    if (format == std::end(kDataTrackFormats)) {
        error = sheet + ": data track " + data->mode + " (MODE1/2352, MODE2/2352 or MODE1/2048 read)";
        return false;
    }
    image.sector_size = format->sector_size;
    image.data_offset = format->data_offset;
    image_path = (fs::path(sheet).parent_path() / data->file).string();
    // parse_cue bounds a start to what an int of minutes gives, far below
    // what overflows here.
    image.base_offset = data->index01 * static_cast<std::int64_t>(image.sector_size);
    image.path = sheet;
    return true;
}

// Tells cooked from raw sectors by the CD sync pattern at the file's start.
void take_sector_format(DiscImage& image)
{
    unsigned char head[16] = {};
    const bool whole = std::fread(head, 1, sizeof head, image.file) == sizeof head;
    if (whole && is_sync_pattern(head)) {
        image.sector_size = kRawSectorBytes;
        image.data_offset = raw_data_offset(head[kRawSectorMode]);
    } else {
        image.sector_size = kSectorBytes;
        image.data_offset = 0;
    }
    image.base_offset = 0;
}

} // namespace

bool open_source(DiscImage& image, const std::string& path, std::string& error)
{
    image.files.clear();
    std::error_code unknown;
    if (fs::is_directory(path, unknown)) {
        image.folder = path;
        list_folder(path, image.files);
        return true;
    }

    std::string image_path = path;
    const bool sheet = ascii_lower(path).ends_with(".cue");
    if (sheet && !take_data_track(image, path, image_path, error)) {
        return false;
    }
    image.file = open_regular_stream(image_path);
    if (image.file == nullptr) {
        error = "cannot open " + image_path;
        return false;
    }
    if (!sheet) {
        take_sector_format(image);
    }

    unsigned char descriptor[kSectorBytes] = {};
    if (image.read_sectors(kDescriptorSector, 0, sizeof descriptor, descriptor) &&
        descriptor[kDescriptorType] == 1 && std::memcmp(descriptor + kDescriptorStandard, "CD001", 5) == 0) {
        const unsigned char* root = descriptor + kDescriptorRootRecord;
        if (image.read_dir(little_endian_32(root + kRecordExtent), little_endian_32(root + kRecordLength), "", 0)) {
            return true;
        }
        error = image_path + ": a damaged directory";
        return false;
    }
    error = image_path + ": no ISO 9660 file system (not a data disc image?)";
    return false;
}

} // namespace orvex
