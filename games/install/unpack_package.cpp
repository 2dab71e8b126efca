#include "games/install/unpack_package.h"

#include "games/programs/program_files.h"
#include "games/work_folders.h"
#include "net/job_meter.h"
#include "net/process/run_capture.h"
#include "orvex/archive/archive_reader.h"
#include "orvex/files/io/fd_io.h"
#include "orvex/files/file_steps.h"
#include "orvex/files/copies/free_space.h"
#include "orvex/files/paths/relative_path.h"
#include "startup/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace sdlfe::games {

namespace {

// The reader hands data on in its own 64 KiB blocks; a larger buffer only
// adds copying through memory that no longer fits the cache (a 1 MiB one
// made the unpacking of large files twice as slow as bsdtar's).
constexpr std::size_t buffer_bytes = 1 << 16;
constexpr std::size_t kept_output_bytes = 4096;
// What the files of a zip that declare no size may write together when the
// drive's free space cannot be asked.
constexpr std::uint64_t unsized_ceiling = std::uint64_t{4} << 30;
constexpr const char* marker_text = "being installed by the launcher\n";

} // namespace

bool write_staging_marker(const fs::path& staging)
{
    const fs::path marker = staging / staging_marker;
    if (orvex::file_step(orvex::FileStep::write, marker) != 0) {
        return false;
    }
    const int fd = open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written = orvex::write_whole(fd, marker_text, std::strlen(marker_text)) && ::fsync(fd) == 0;
    if (close(fd) != 0 || !written) {
        return false;
    }
    // On the disk before anything it vouches for.
    orvex::sync_path(staging);
    return true;
}

namespace {

std::string head_of(const std::string& name)
{
    return name.substr(0, name.find('/'));
}

// A name that lies outside the folder however it is read: a root, a drive,
// a ".." part or a control byte. "/" or "." alone names the folder itself.
bool points_outside(std::string name)
{
    while (!name.empty() && name.back() == '/') {
        name.pop_back();
    }
    return !name.empty() && name != "." && orvex::plain_relative_path(name).empty();
}

// What the first pass learns of a zip.
struct Layout {
    // Every entry lies in one top folder.
    bool one_top = true;
    // The sizes its files declare, added up (saturating); a file that
    // declares none adds nothing.
    std::uint64_t declared = 0;
};

// The first pass: the layout. False with `error` set when the zip cannot be
// read.
bool read_layout(orvex::ArchiveReader& reader, Layout& layout, std::string* error)
{
    orvex::ArchiveReader::Entry entry;
    std::string top;
    bool any = false;
    bool& one_top = layout.one_top;
    while (reader.next(entry)) {
        if (!entry.folder && !entry.odd && entry.size > 0) {
            const auto size = static_cast<std::uint64_t>(entry.size);
            layout.declared = size > UINT64_MAX - layout.declared ? UINT64_MAX : layout.declared + size;
        }
        const std::string head = head_of(entry.name);
        if (!any) {
            top = head;
            any = true;
        }
        const bool top_level_file = !entry.folder && entry.name.find('/') == std::string::npos;
        if (head != top || top_level_file) {
            one_top = false;
        }
    }
    if (!reader.error.empty()) {
        set_error(error, "the zip could not be read (" + reader.error + ")");
        return false;
    }
    if (!any) {
        set_error(error, "the zip is empty");
        return false;
    }
    return true;
}

// Copies the current entry's data into `target`, made new; never follows a
// link at its place. A picked zip is not signed and its data may unpack to
// far more than its entry declares: nothing past `allowed` bytes is
// written, and `written` tells how much was.
bool write_entry(orvex::ArchiveReader& reader, const fs::path& target, std::vector<unsigned char>& buffer,
                 const std::string& name, std::uint64_t allowed, const std::string& beyond, std::uint64_t& written,
                 std::string* error)
{
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    const int step = orvex::file_step(orvex::FileStep::write, target);
    const int fd = step != 0 ? -1 : open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        set_error(error, "could not write " + target.string());
        return false;
    }
    bool ok = true;
    bool too_much = false;
    written = 0;
    std::int64_t got = 0;
    while ((got = reader.read(buffer.data(), buffer.size())) > 0) {
        const auto size = static_cast<std::uint64_t>(got);
        if (size > allowed - written) {
            too_much = true;
            break;
        }
        if (!orvex::write_whole(fd, buffer.data(), static_cast<std::size_t>(got))) {
            ok = false;
            break;
        }
        written += size;
    }
    if (close(fd) != 0) {
        ok = false;
    }
    if (too_much) {
        set_error(error, "could not unpack " + name + " (" + beyond + ")");
        return false;
    }
    if (!ok || got < 0) {
        set_error(error, "could not unpack " + name + (reader.error.empty() ? "" : " (" + reader.error + ")"));
        return false;
    }
    return true;
}

// The room the zip's files declare must be free on the staging folder's
// drive, beyond its margin, before anything is unpacked. Files that declare
// no size may then take what is free beyond that: `unsized_room` (a ceiling
// of its own when the drive cannot be asked).
bool check_room(const fs::path& staging, const Layout& layout, std::uint64_t& unsized_room, std::string* error)
{
    std::error_code ec;
    const fs::space_info space = fs::space(staging, ec);
    std::uint64_t needed = 0;
    std::uint64_t available = ec ? 0 : space.available;
    // has_room lets a size past any drive through.
    const bool past_any_drive = layout.declared >= (std::uint64_t{1} << 63);
    if (past_any_drive || !orvex::has_room(staging.string(), layout.declared, &needed, &available)) {
        set_error(error, "there is not room for it in " + staging.parent_path().string() + " (it unpacks to " +
                             megabytes_text(layout.declared) + ", and " + megabytes_text(available) + " are free)");
        return false;
    }
    const std::uint64_t margin = orvex::free_space_margin();
    const std::uint64_t kept = margin > UINT64_MAX - layout.declared ? UINT64_MAX : layout.declared + margin;
    unsized_room = ec ? unsized_ceiling : space.available - std::min(space.available, kept);
    return true;
}

bool unpack_zip(const std::string& package, const fs::path& staging, const StageProgress& progress,
                std::string* error)
{
    if (!orvex::archives_supported()) {
        set_error(error, "this build cannot read zip files");
        return false;
    }
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(package, ec);
    const double total = ec || size == 0 ? 1.0 : static_cast<double>(size);
    Layout layout;
    {
        orvex::ArchiveReader reader;
        if (!reader.open_file(package)) {
            set_error(error, "the zip could not be opened (" + reader.error + ")");
            return false;
        }
        if (!read_layout(reader, layout, error)) {
            return false;
        }
    }
    std::uint64_t unsized_room = 0;
    if (!check_room(staging, layout, unsized_room, error)) {
        return false;
    }
    const bool one_top = layout.one_top;
    std::uint64_t room_left =
        unsized_room > UINT64_MAX - layout.declared ? UINT64_MAX : layout.declared + unsized_room;
    orvex::ArchiveReader reader;
    if (!reader.open_file(package)) {
        set_error(error, "the zip could not be opened (" + reader.error + ")");
        return false;
    }
    std::vector<unsigned char> buffer(buffer_bytes);
    orvex::ArchiveReader::Entry entry;
    const auto outside = [&]() {
        set_error(error, "the zip names a file outside its folder (" + entry.name + "): not installed");
        return false;
    };
    while (reader.next(entry)) {
        // Checked before a common top folder is stripped: "../x" or "/x" in
        // every entry would otherwise lose its ".." or root with that folder
        // and be unpacked inside.
        if (!entry.odd && points_outside(entry.name)) {
            return outside();
        }
        std::string name = entry.name;
        if (one_top) {
            const std::size_t slash = name.find('/');
            name = slash == std::string::npos ? std::string() : name.substr(slash + 1);
        }
        while (!name.empty() && name.back() == '/') {
            name.pop_back();
        }
        if (name.empty() || entry.odd) {
            continue;
        }
        // No root, drive, backslash, control byte, or ".", ".." or empty
        // part: the name stays inside the staging folder and can be
        // written to a list of names.
        if (!orvex::is_plain_relative_path(name)) {
            return outside();
        }
        const fs::path target = staging / name;
        if (entry.folder) {
            fs::create_directories(target, ec);
            continue;
        }
        // Each file stops at its own size, and all of them together at
        // the room checked above, the first pass's sizes with it.
        const bool sized = entry.size >= 0;
        const std::uint64_t own = sized ? static_cast<std::uint64_t>(entry.size) : unsized_room;
        std::uint64_t written = 0;
        if (!write_entry(reader, target, buffer, entry.name, std::min(own, room_left),
                         sized && own <= room_left ? "it holds more than the zip says"
                                                   : "there is not room for it in " + staging.parent_path().string(),
                         written, error)) {
            return false;
        }
        room_left -= written;
        if (!sized) {
            unsized_room -= std::min(unsized_room, written);
        }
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

bool unpack_appimage(const std::string& package, const fs::path& staging, const StageProgress& progress,
                     std::string* error)
{
    const fs::path copy = staging / "package.AppImage";
    std::error_code ec;
    fs::copy_file(package, copy, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        set_error(error, "the AppImage could not be copied (" + ec.message() + ")");
        return false;
    }
    fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::add, ec);
    const int seconds = static_cast<int>(own::setting(own::SettingId::linux_appimage_seconds));
    // The extractor may run for minutes: the player's cancel is asked for
    // between its reads, at the unpacking's start, and a closing launcher
    // does not wait for it.
    bool canceled = false;
    const auto go_on = [&]() {
        if (progress && !progress(0.0, "Unpacking")) {
            canceled = true;
        }
        return !canceled;
    };
    std::string output;
    int status = capture_ended;
    const int code =
        run_capture_in_folder({copy.string(), "--appimage-extract"}, staging.string(), seconds, output, &status,
                              true, go_on);
    fs::remove(copy, ec);
    if (canceled) {
        set_error(error, "canceled");
        return false;
    }
    if (code == 0 && fs::is_directory(fs::symlink_status(staging / "squashfs-root", ec))) {
        return true;
    }
    output.resize(std::min(output.size(), kept_output_bytes));
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.pop_back();
    }
    std::printf("kv3: launcher: games: --appimage-extract said: %s\n", output.c_str());
    set_error(error, "the AppImage could not be unpacked");
    return false;
}

} // namespace

bool unpack_into(const std::string& package, const fs::path& staging, const StageProgress& progress,
                 std::string* error)
{
    std::error_code ec;
    fs::create_directories(staging, ec);
    if (!write_staging_marker(staging)) {
        set_error(error, "could not write in " + staging.string());
        return false;
    }
    const std::string name = fs::path(package).filename().string();
    const std::string lname = lower_case(name);
    if (ends_with(lname, ".zip")) {
        return unpack_zip(package, staging, progress, error);
    }
    if (ends_with(lname, ".appimage")) {
        return unpack_appimage(package, staging, progress, error);
    }
    set_error(error, "the launcher installs a game's .AppImage on Linux: " + name);
    return false;
}

bool unpack_package(const std::string& package, const std::string& staging, std::string* error)
{
    if (!clear_leftover(staging, staging_marker, error)) {
        return false;
    }
    return unpack_into(package, staging, StageProgress(), error);
}

} // namespace sdlfe::games
