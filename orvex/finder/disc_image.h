// The kit's reader of a source the player picked: a folder, or the image of
// a data disc (a cooked ISO image of 2048-byte sectors, a raw image of
// 2352-byte CD sectors, or a CUE sheet naming the image of its data track).
// Either way it becomes one flat list of files that can be found by name and
// read. Of an image only the primary volume descriptor and the plain ISO 9660
// directory records are read: names come as recorded, their version suffix
// cut; Joliet, Rock Ridge, path tables and extended attributes are not.
#ifndef ORVEX_FINDER_DISC_IMAGE_H
#define ORVEX_FINDER_DISC_IMAGE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

namespace orvex {

// One listed file.
struct DiscFile {
    // The path from the top of the disc or the folder, '/' between its parts.
    // A disc's names are its identifiers as recorded (";1" and a final '.'
    // cut); nothing else about them is checked.
    std::string name;
    // The length in bytes; for a folder's file whose size cannot be read, the
    // largest 64-bit value.
    std::uint64_t size = 0;
    // For an image, the logical sector where the data begin; 0 in a folder.
    std::uint64_t first_sector = 0;
};

// One opened source. Made in this initial state, filled once by open_source,
// used by one thread (reads move the file's position) and destroyed.
struct DiscImage {
    // The CUE sheet's path when the source was opened through one.
    std::string path;
    // The folder's path as given when the source is a folder; empty for an
    // image, which tells the two kinds apart.
    std::string folder;
    // The image file (opened close-on-exec, a regular file only); null for a
    // folder. Owned: closed by the destructor.
    std::FILE* file = nullptr;
    // Where logical sector 0 lies in the file: 0, or for a CUE data track its
    // INDEX 01 frame times the sector size.
    std::int64_t base_offset = 0;
    // The bytes a sector takes in the file: 2048 or 2352.
    std::uint32_t sector_size = 2048;
    // Where a sector's 2048 bytes of user data begin in it: 0, 16 (raw Mode 1)
    // or 24 (raw Mode 2 Form 1).
    std::uint32_t data_offset = 0;
    // The listing, in walk order; directories are not entries of their own.
    std::vector<DiscFile> files;

    DiscImage() = default;
    ~DiscImage();
    DiscImage(const DiscImage&) = delete;
    DiscImage& operator=(const DiscImage&) = delete;

    // Copies `count` bytes of user data from logical sector `sector`, `offset`
    // bytes into its 2048 (below 2048), on across sector boundaries. False on
    // a failed seek, a short read (the end of the image too), an offset of
    // 2048 or more, or file positions beyond what a 64-bit offset holds; the
    // buffer may then hold part of the data. A count of 0 is true at once.
    bool read_sectors(std::uint64_t sector, std::uint32_t offset, std::uint64_t count, void* buffer);

    // Copies `count` bytes of `entry` (an entry of `files`) from `offset` on.
    // False without reading when the range does not lie within the entry's
    // size; false too when the bytes cannot be read: a folder's file is opened
    // again as a regular file (it may have been swapped for a FIFO since the
    // listing) and must give the whole range. A count of 0 at an offset equal
    // to the size is true.
    bool read_file(const DiscFile& entry, std::uint64_t offset, std::uint64_t count, void* buffer);

    // The first entry whose whole name equals `name` with ASCII letters
    // folded (setup.exe finds SETUP.EXE, MAP.DAT does not find DATA/MAP.DAT);
    // null when none does.
    const DiscFile* find(const std::string& name) const;

    // Adds the files of the directory of `length` bytes at sector `extent`,
    // and of the directories inside it, to `files`, each name after `prefix`
    // and a '/'. Depth 0 is the root and starts a new walk. False for a
    // damaged directory: deeper than 8 levels below the root; longer than
    // 16 MiB; met when `files` holds over 100,000 entries; a non-empty one
    // met again (a loop, or records fanning out to one directory); over 64 MiB
    // of directories in the walk, or of names in the listing; a record of 33
    // bytes or less, shorter than its name or running past the directory; or
    // a read that fails. Called by open_source only.
    bool read_dir(std::uint64_t extent, std::uint64_t length, const std::string& prefix, int depth);

private:
    // What the walk has read so far: each directory's first sector and the
    // bytes of all of them, and the bytes of the names it listed.
    std::unordered_set<std::uint64_t> walked_extents_;
    std::uint64_t walked_bytes_ = 0;
    std::uint64_t name_bytes_ = 0;
};

// Opens `path` into `image` (in its initial state) and lists it. A folder
// (links followed) is listed down to 9 levels and 100,000 entries, regular
// files only, and always opens. Anything else is an image; a name ending in
// .cue (any case) is a CUE sheet whose first data track is read. False with
// `error` replaced by one of:
//   parse_cue's message, unchanged, for a sheet that cannot be read;
//   path + ": no data track";
//   path + ": data track " + mode + " (MODE1/2352, MODE2/2352 or MODE1/2048 read)";
//   "cannot open " + image: no regular file could be opened there (a FIFO is
//       never waited on);
//   image + ": no ISO 9660 file system (not a data disc image?)";
//   image + ": a damaged directory" (see DiscImage::read_dir);
// where image is the sheet's data track file resolved against the sheet's
// folder, or `path`. `error` is untouched on true. Nothing is undone on
// false: the image is only fit to be destroyed.
bool open_source(DiscImage& image, const std::string& path, std::string& error);

// "folder", "ISO image", or "raw image (2352-byte sectors)".
std::string describe_source(const DiscImage& image);

} // namespace orvex

#endif
