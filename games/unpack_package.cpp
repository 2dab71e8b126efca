/*
 * Unpacks a package into a staging folder. The marker file is written first, and then the name's
 * ending chooses between the zip path and the AppImage path. A zip is read twice: the first pass
 * decides whether every entry shares one top folder. The second pass strips that level, checks
 * that each name stays inside staging, makes the folders and writes each file through one buffer,
 * reporting progress by the packed bytes read so far. unpack_package first clears a leftover
 * staging folder through clear_leftover.
 */
#include "games/unpack_package.h"

#include "games/work_folders.h"
#include "orvex/archive_reader.h"
#include "orvex/ascii_lower.h"
#include "orvex/fd_io.h"
#include "orvex/relative_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <system_error>
#include <vector>

namespace sdlfe::games {

namespace fs = std::filesystem;

namespace {

// One megabyte, allocated once for each unpack and reused by every entry.
constexpr std::size_t buffer_bytes = 1024 * 1024;

// The first part of an entry's name, up to its first '/'.
std::string head_of(const std::string& name) { return name.substr(0, name.find('/')); }

bool open_zip(orvex::ArchiveReader& reader, const std::string& package, std::string* error)
{
    if (!reader.open_file(package)) {
        set_error(error, "the zip could not be opened (" + reader.error + ")");
        return false;
    }
    return true;
}

// First pass: whether every entry lies in one top folder, so that level can
// go before anything is written.
bool one_top_folder(const std::string& package, bool& one_top, std::string* error)
{
    // This pass has its own reader, so the writing pass starts again from the first entry.
    orvex::ArchiveReader reader;
    if (!open_zip(reader, package, error)) {
        return false;
    }
    orvex::ArchiveReader::Entry entry;
    std::string top;
    bool any = false;
    one_top = true;
    while (reader.next(entry)) {
        const std::string head = head_of(entry.name);
        if (!any) {
            top = head;
            any = true;
        }
        const std::size_t slash = entry.name.find('/');
        // A file with no slash, or whose only slash ends its name, sits at the top level. So
        // "readme" alone clears one_top even though its head matches.
        const bool top_level_file = !entry.folder && (slash == std::string::npos || slash + 1 == entry.name.size());
        if (head != top || top_level_file) {
            // For example, "game/a" and "game/b/c" keep one_top true, while adding "readme" makes
            // it false.
            one_top = false;
        }
    }
    if (!reader.error.empty()) {
        set_error(error, "the zip could not be read (" + reader.error + ")");
        return false;
    }
    // A zip with no entries is refused rather than unpacked to nothing.
    if (!any) {
        set_error(error, "the zip is empty");
        return false;
    }
    return true;
}

// Writes the current entry's data to `path`; a link in its place is never
// followed.
bool write_entry(orvex::ArchiveReader& reader, const fs::path& path, const std::string& shown,
                 std::vector<unsigned char>& buffer, std::string* error)
{
    // O_NOFOLLOW makes the open fail when a link stands at the path, and O_TRUNC overwrites an
    // existing file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        set_error(error, "could not write " + path.string());
        return false;
    }
    bool written = true;
    std::int64_t got = 0;
    // A positive count is data, 0 is the end and a negative count is a failed read, which is
    // checked below.
    while ((got = reader.read(buffer.data(), buffer.size())) > 0) {
        if (!orvex::write_whole(fd, buffer.data(), static_cast<std::size_t>(got))) {
            written = false;
            break;
        }
    }
    // The descriptor is closed even after a failed write, and a failed close fails the entry too.
    written = ::close(fd) == 0 && written;
    if (!written || got < 0 || !reader.error.empty()) {
        set_error(error, "could not unpack " + shown + (reader.error.empty() ? "" : " (" + reader.error + ")"));
        return false;
    }
    return true;
}

bool unpack_zip(const std::string& package, const fs::path& staging, const UnpackProgress& progress,
                std::string* error)
{
    std::error_code ec;
    // A failed size query is tolerated; it only changes the progress divisor below.
    const std::uintmax_t size = fs::file_size(package, ec);
    bool one_top = false;
    if (!one_top_folder(package, one_top, error)) {
        return false;
    }
    orvex::ArchiveReader reader;
    if (!open_zip(reader, package, error)) {
        return false;
    }
    // When the size is unknown or zero the divisor becomes 1.0, so nothing divides by zero. With a
    // 200 MB package and 50 MB read, the fraction is 0.25.
    const double total = ec || size == 0 ? 1.0 : static_cast<double>(size);
    std::vector<unsigned char> buffer(buffer_bytes);
    orvex::ArchiveReader::Entry entry;
    while (reader.next(entry)) {
        std::string name = entry.name;
        if (one_top) {
            const std::size_t slash = name.find('/');
            // "game/bin/run" becomes "bin/run", and the top folder's own entry "game/" becomes
            // empty and is skipped below.
            name = slash == std::string::npos ? std::string() : name.substr(slash + 1);
        }
        // Trailing slashes go, so a folder entry "bin/" maps to the same path as "bin".
        while (!name.empty() && name.back() == '/') {
            name.pop_back();
        }
        // Entries flagged odd are skipped without an error.
        if (name.empty() || entry.odd) {
            continue;
        }
        // Relative, no drive, backslash or control byte, every part a real
        // name: nothing can land outside the staging folder.
        if (!orvex::is_plain_relative_path(name)) {
            set_error(error, "the zip names a file outside its folder (" + entry.name + "): not installed");
            return false;
        }
        const fs::path path = staging / name;
        if (entry.folder) {
            // ec is not checked here; a folder that could not be made makes the later open of a
            // file inside it fail instead.
            fs::create_directories(path, ec);
            continue;
        }
        fs::create_directories(path.parent_path(), ec);
        if (!write_entry(reader, path, entry.name, buffer, error)) {
            return false;
        }
        // Progress is asked after each file, not after folders. A false from the callback stops
        // with "canceled" and leaves the files already written.
        if (progress && !progress(static_cast<double>(reader.packed_bytes_read()) / total, "Unpacking")) {
            set_error(error, "canceled");
            return false;
        }
    }
    if (!reader.error.empty()) {
        set_error(error, "the zip could not be read (" + reader.error + ")");
        return false;
    }
    return true;
}

} // namespace

bool unpack_into(const std::string& package, const fs::path& staging, const UnpackProgress& progress,
                 std::string* error)
{
    std::error_code ec;
    fs::create_directories(staging, ec);
    {
        // The marker comes before any entry, so a folder cut short later is still recognized by
        // clear_leftover.
        std::ofstream marker(staging / staging_marker, std::ios::binary | std::ios::trunc);
        marker << "being installed by the launcher\n";
        marker.close();
        // Checked after close, so a failed flush also counts as a failed write.
        if (!marker) {
            set_error(error, "could not write in " + staging.string());
            return false;
        }
    }
    const std::string shown = fs::path(package).filename().string();
    // Lower-cased, so ".ZIP" and ".AppImage" match as well.
    const std::string lname = orvex::ascii_lower(shown);
    if (lname.ends_with(".zip")) {
        // A build without archive support refuses every zip.
        if (!orvex::archives_supported()) {
            set_error(error, "this build cannot read zip files");
            return false;
        }
        return unpack_zip(package, staging, progress, error);
    }
    if (lname.ends_with(".appimage")) {
        return unpack_appimage(package, staging, progress, error);
    }
    set_error(error, "the launcher installs a game's .AppImage on Linux: " + shown);
    return false;
}

bool unpack_package(const std::string& package, const std::string& staging, std::string* error)
{
    // clear_leftover is true when nothing was there; a folder without the marker that is not empty
    // refuses the unpack.
    if (!clear_leftover(staging, staging_marker, error)) {
        return false;
    }
    // An empty progress function is skipped by the check in unpack_zip.
    return unpack_into(package, staging, nullptr, error);
}

} // namespace sdlfe::games
