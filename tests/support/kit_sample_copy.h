// How the kit's sample game installs its original files, as a game built on
// the kit does it with its own hooks: its copy_files_hook copies a found
// installed copy or a disc's files from a folder (orvex::copy_folder), or
// unpacks them from a disc image or a download, through every archive and
// image the Found names on the way (orvex::ArchiveReader); its
// play_in_place_hook plays an installed copy where it is.
// Header-only, without the test framework, so the program can share it.
#ifndef TESTS_SUPPORT_KIT_SAMPLE_COPY_H
#define TESTS_SUPPORT_KIT_SAMPLE_COPY_H

#include "orvex/archive/archive_reader.h"
#include "orvex/archive/cooked_sectors.h"
#include "orvex/files/copies/copy_folder.h"
#include "orvex/files/paths/relative_path.h"
#include "orvex/finder/found.h"
#include "orvex/setup/setup_records.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace kv3test {

// The title of the sample game's copy progress.
inline constexpr const char* kSampleCopyTitle = "Copying the game files";
// The most bytes the sample game unpacks from one source: a download is
// outside input, and no copy of the game is near this large.
inline constexpr std::uint64_t kSampleMostBytes = std::uint64_t{1} << 30;

namespace sample_copy {

namespace fs = std::filesystem;

inline orvex::sdl::InstallResult refused(const std::string& why)
{
    return {false, false, "Nothing was copied: " + why + ".", {}, {}};
}

inline orvex::sdl::InstallResult stopped()
{
    return {false, true, orvex::sdl::kStoppedMessage, {}, {}};
}

// Takes back what a failed copy wrote into `target`: all of it, and the
// folder itself unless it was there (empty) before.
inline void clear_target(const fs::path& target, bool existed)
{
    std::error_code ec;
    if (!existed) {
        fs::remove_all(target, ec);
        return;
    }
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(target, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(it->path());
    }
    for (const fs::path& entry : entries) {
        fs::remove_all(entry, ec);
    }
}

// A folder copied whole into `target`, which copy_folder makes itself.
inline orvex::sdl::InstallResult from_folder(const std::string& folder, const fs::path& target, bool existed,
                                             const orvex::sdl::ProgressCallback& progress)
{
    std::error_code ec;
    if (existed) {
        fs::remove(target, ec);
    }
    orvex::CopyProgress copying;
    if (progress) {
        copying = [&progress](std::uint64_t done, std::uint64_t total, const std::string& name) {
            const double fraction = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
            return progress({kSampleCopyTitle, fraction, name, {}});
        };
    }
    const orvex::CopyResult copied = orvex::copy_folder(folder, target.string(), copying, {});
    if (copied.ok) {
        return {true, false, {}, {}, {}};
    }
    if (existed) {
        fs::create_directory(target, ec);
    }
    return copied.cancelled ? stopped() : refused(copied.message);
}

// Opens the member `item` of the archive `outer` has open as an archive or
// a disc image of its own.
inline bool open_item(orvex::ArchiveReader& outer, const orvex::FoundItem& item, orvex::ArchiveReader& inner,
                      std::string& error)
{
    orvex::ArchiveReader::Entry entry;
    while (outer.next(entry)) {
        if (entry.name != item.name) {
            continue;
        }
        const orvex::ByteReader stream = outer.entry_stream();
        const bool opened = item.kind == 0   ? inner.open_stream(stream)
                            : item.kind == 1 ? inner.open_iso_stream(stream)
                                             : inner.open_iso_stream(orvex::cooked_sectors(stream, item.data_offset));
        if (!opened) {
            error = item.name + ": " + inner.error;
        }
        return opened;
    }
    error = item.name + (outer.error.empty() ? " is not in the archive" : ": " + outer.error);
    return false;
}

// The files below the Found's inner folder, unpacked from a disc image or an
// archive (through the archives and the image it names) into `target`.
// Links and odd entries are passed over; a name that would leave the target
// refuses the whole copy.
// The readers from the picked file inwards; each reads through the one
// before it, so they close innermost first.
struct ReaderChain {
    std::vector<std::unique_ptr<orvex::ArchiveReader>> readers;
    ~ReaderChain()
    {
        while (!readers.empty()) {
            readers.pop_back();
        }
    }
};

inline orvex::sdl::InstallResult from_file(const orvex::Found& found, const fs::path& target,
                                           const orvex::sdl::ProgressCallback& progress)
{
    ReaderChain chain;
    std::vector<std::unique_ptr<orvex::ArchiveReader>>& readers = chain.readers;
    readers.push_back(std::make_unique<orvex::ArchiveReader>());
    if (!readers.back()->open_file(found.where)) {
        return refused(found.where + ": " + readers.back()->error);
    }
    for (const orvex::FoundItem& item : found.items) {
        auto inner = std::make_unique<orvex::ArchiveReader>();
        std::string error;
        if (!open_item(*readers.back(), item, *inner, error)) {
            return refused(error);
        }
        readers.push_back(std::move(inner));
    }

    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec) {
        return refused(target.string() + " could not be made");
    }
    const std::uintmax_t packed = fs::file_size(found.where, ec);
    orvex::ArchiveReader& files = *readers.back();
    orvex::ArchiveReader::Entry entry;
    std::vector<unsigned char> buffer(1 << 16);
    std::uint64_t written = 0;
    while (files.next(entry)) {
        if (entry.folder || entry.odd || !entry.name.starts_with(found.inner_folder)) {
            continue;
        }
        const std::string name = orvex::plain_relative_path(entry.name.substr(found.inner_folder.size()));
        if (name.empty()) {
            return refused("the source holds an unsafe name: " + entry.name);
        }
        const double fraction =
            ec || packed == 0 ? 0.0 : static_cast<double>(readers.front()->packed_bytes_read()) / packed;
        if (progress && !progress({kSampleCopyTitle, fraction > 1.0 ? 1.0 : fraction, name, {}})) {
            return stopped();
        }
        const fs::path file = target / name;
        std::error_code made;
        fs::create_directories(file.parent_path(), made);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (std::int64_t got = files.read(buffer.data(), buffer.size()); got != 0;
             got = files.read(buffer.data(), buffer.size())) {
            if (got < 0) {
                return refused(entry.name + ": " + files.error);
            }
            written += static_cast<std::uint64_t>(got);
            if (written > kSampleMostBytes) {
                return refused("the source holds more than the game's files");
            }
            out.write(reinterpret_cast<const char*>(buffer.data()), got);
        }
        if (!out.flush()) {
            return refused(file.string() + " could not be written");
        }
    }
    if (!files.error.empty()) {
        return refused(found.where + ": " + files.error);
    }
    return {true, false, {}, {}, {}};
}

} // namespace sample_copy

// The sample game's copy_files_hook: copies what `found` names into
// `target`, which must be missing or an empty folder, reporting
// kSampleCopyTitle with the fraction done and the file; `progress` answering
// false stops it ("Stopped. Nothing was changed."). Done: ok, "The game
// files are in place.", the target as folder. A failed or stopped copy
// leaves the target as it was. The game's folder is not used.
inline orvex::sdl::InstallResult sample_copy_files(const orvex::Found& found, const std::string& target,
                                                   const std::string& /*game_folder*/,
                                                   const orvex::sdl::ProgressCallback& progress)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool existed = fs::exists(fs::symlink_status(target, ec));
    if (existed && (!fs::is_directory(fs::symlink_status(target, ec)) || !fs::is_empty(target, ec) || ec)) {
        return sample_copy::refused(target + " already holds files");
    }
    const bool folder = fs::is_directory(found.where, ec);
    orvex::sdl::InstallResult result = folder ? sample_copy::from_folder(found.where, target, existed, progress)
                                              : sample_copy::from_file(found, target, progress);
    if (!result.ok) {
        if (!folder) {
            sample_copy::clear_target(target, existed);
        }
        return result;
    }
    result.message = "The game files are in place.";
    result.folder = target;
    return result;
}

// The sample game's play_in_place_hook: an installed copy found straight in
// a folder is played where it is; anything else is copied.
inline std::string sample_play_in_place(const orvex::Found& found)
{
    return found.kind == 1 && found.direct ? found.where : std::string();
}

} // namespace kv3test

#endif
