/*
 * Lets a game reuse original files that another game already installed. A game's list of sources
 * is read from text by read_source_files, and each install folder notes its source's SHA-256 in a
 * record written by write_source_record. shared_copy_files asks find_shared_copies, which walks
 * folders through scan_for_shared_source, for other install folders whose record names a wanted
 * source. For each candidate it marks a stage with mark_shared_copy and copies and checks every
 * listed file with check_copied_files. It then swaps the stage into the install folder with
 * put_in_place, and writes the manifest and a source record naming where the files came from.
 */
#include "orvex/originals/shared_original.h"

#include "orvex/text/ascii_lower.h"
#include "orvex/text/control_bytes.h"
#include "orvex/data/family_root.h"
#include "orvex/files/io/fd_io.h"
#include "orvex/files/file_steps.h"
#include "orvex/files/io/file_handle.h"
#include "orvex/files/io/file_text.h"
#include "orvex/originals/game_folder_mark.h"
#include "orvex/text/join_texts.h"
#include "orvex/text/local_date.h"
#include "orvex/checks/manifest.h"
#include "orvex/files/io/open_beneath.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/files/copies/put_in_place.h"
#include "orvex/files/io/regular_file.h"
#include "orvex/files/paths/relative_path.h"
#include "orvex/checks/sha256.h"
#include "orvex/files/copies/swap_recovery.h"
#include "orvex/files/io/whole_file.h"
#include "orvex/text/text_lines.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

namespace fs = std::filesystem;

namespace {

bool is_size_text(std::string_view text)
{
    // Up to 15 digits, so the largest value, 999999999999999, is far below 2^64 and size_value
    // cannot overflow; unlike the catalog's size_of, zero is accepted.
    if (text.empty() || text.size() > 15) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::uint64_t size_value(std::string_view text)
{
    // Expects text that passed is_size_text, since any other byte would add a wrong digit value;
    // "2048" gives 2048.
    std::uint64_t value = 0;
    for (const char c : text) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

} // namespace

bool is_sha256_text(const std::string& text)
{
    if (text.size() != 64) {
        return false;
    }
    for (const char c : text) {
        // Only lower-case hex passes, so text that may hold "A" to "F" must be lowered first, as
        // source_record_sha256 does.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// Parses a listing in which a "source <sha256> [name]" line opens a group and each following
// "<sha256> <size> <path>" line adds a file to it. Blank lines and lines starting with # are
// skipped. `sources` is replaced only when the whole text reads cleanly; otherwise `error` names
// the first bad line.
bool read_source_files(const std::string& text, std::vector<SourceFiles>& sources, std::string& error)
{
    std::vector<SourceFiles> read;
    int number = 0;
    const auto fail = [&](const std::string& message) {
        error = message;
        return false;
    };
    TextLines lines(text);
    for (std::string_view line; lines.next(&line);) {
        // Counted before the skip, so line numbers in messages match the text, blank and comment
        // lines included.
        ++number;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::string prefix = "line " + std::to_string(number);
        if (line.size() >= 7 && line.starts_with("source ")) {
            const std::string_view rest = line.substr(7);
            // Everything after the first space is the name, spaces and all; with no space the name
            // stays empty.
            const std::size_t space = rest.find(' ');
            SourceFiles source;
            source.sha256 = std::string(rest.substr(0, space));
            if (space != std::string_view::npos) {
                source.name = std::string(rest.substr(space + 1));
            }
            if (!is_sha256_text(source.sha256)) {
                return fail(prefix + ": not a source's SHA-256");
            }
            // Checked when the next source opens, and after the loop for the last one, so every
            // source ends up with at least one file.
            if (!read.empty() && read.back().files.empty()) {
                return fail(prefix + ": the source before lists no files");
            }
            read.push_back(std::move(source));
            continue;
        }
        // A file line before the first source line is an error, not ignored.
        if (read.empty()) {
            return fail(prefix + ": a file before any source");
        }
        // The path is everything after the second space, so it may itself hold spaces; two spaces
        // in a row leave an empty size, which fails is_size_text.
        const std::size_t first = line.find(' ');
        const std::size_t second =
            first == std::string_view::npos ? std::string_view::npos : line.find(' ', first + 1);
        if (second == std::string_view::npos) {
            return fail(prefix + ": not \"<sha256> <size> <path>\"");
        }
        SourceFile file;
        file.sha256 = std::string(line.substr(0, first));
        const std::string_view size = line.substr(first + 1, second - first - 1);
        file.path = std::string(line.substr(second + 1));
        if (!is_sha256_text(file.sha256)) {
            return fail(prefix + ": not a SHA-256");
        }
        if (!is_size_text(size)) {
            return fail(prefix + ": not a size");
        }
        // Keeps each listed path inside the folders it is later joined to.
        if (!is_plain_relative_path(file.path)) {
            return fail(prefix + ": not a plain relative path");
        }
        file.size = size_value(size);
        read.back().files.push_back(std::move(file));
    }
    if (read.empty()) {
        return fail("no source");
    }
    if (read.back().files.empty()) {
        return fail("the last source lists no files");
    }
    sources = std::move(read);
    return true;
}

std::string read_file_text(const std::string& path)
{
    std::string text;
    // A failed read returns empty text, the same as an empty file; the bool overload tells the two
    // apart.
    read_file_text(path, text);
    return text;
}

bool read_file_text(const std::string& path, std::string& text)
{
    return read_bounded_file(path, kMostFileTextBytes, text);
}

bool write_source_record(const std::string& folder, const std::string& sha256, const std::string& name,
                         const std::string& copied_from, std::string& error)
{
    // A line break in a name would add a line of its own to the record.
    if (has_control_byte(sha256) || has_control_byte(name) || has_control_byte(copied_from)) {
        // A rejected value writes nothing, so an older record stays as it was.
        error = "the source record could not be written";
        return false;
    }
    std::string text = "# The original source these files came from (orvex/shared_original.h).\n";
    // Key=value lines, e.g. "sha256=<hash>", "name=Game.zip", "at=<UTC time>";
    // source_record_sha256 reads back only the first sha256= line.
    text += "sha256=" + sha256 + "\nname=" + name + "\nat=" + utc_time_text() + "\n";
    if (!copied_from.empty()) {
        text += "copied_from=" + copied_from + "\n";
    }
    if (!replace_file_text((fs::path(folder) / kSourceRecordName).string(), text)) {
        error = "the source record could not be written";
        return false;
    }
    return true;
}

std::string source_record_sha256(const std::string& folder)
{
    const fs::path record = fs::path(folder) / kSourceRecordName;
    std::error_code failed;
    // A record that is a link is ignored. A missing record just reads as empty text below.
    if (fs::is_symlink(fs::symlink_status(record, failed))) {
        return {};
    }
    const std::string text = read_file_text(record.string());
    TextLines lines(text);
    for (std::string_view line; lines.next(&line);) {
        // Only the first sha256= line counts. It is lowered before the check, so upper-case hex is
        // still accepted, and any other value gives empty.
        if (line.size() >= 7 && line.starts_with("sha256=")) {
            const std::string value = ascii_lower(std::string(line.substr(7)));
            return is_sha256_text(value) ? value : std::string();
        }
    }
    return {};
}

namespace {

constexpr std::string_view kSharedCopyMarkText =
    "# The setup kit's copy of another game's original files, in progress (orvex/shared_original.h).\n";

// One read and one write per piece, hashed in between.
constexpr std::size_t kCopyPieceBytes = 1024 * 1024;

// The game a game folder's mark names: the text after the first "game=",
// which must start a line, up to the line's end, without trailing spaces
// and carriage returns; empty when there is none.
std::string marked_game(const std::string& mark)
{
    const std::size_t at = mark.find("game=");
    // Only the first "game=" is tried: in "x game=a\ngame=b" it does not start a line, so the
    // result is empty although a later line would qualify.
    if (at == std::string::npos || (at != 0 && mark[at - 1] != '\n')) {
        return {};
    }
    const std::size_t start = at + 5;
    const std::size_t end = mark.find('\n', start);
    std::string key = mark.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // E.g. "game=racer \r\n" gives "racer".
    while (!key.empty() && (key.back() == ' ' || key.back() == '\r')) {
        key.pop_back();
    }
    return key;
}

bool is_same_folder_as_any(const fs::path& folder, const std::vector<std::string>& others)
{
    return std::any_of(others.begin(), others.end(), [&](const std::string& other) {
        // Empty and missing entries are passed over before same_place, so a place that does not
        // exist matches nothing.
        return !other.empty() && path_exists(other) && same_place(folder, other);
    });
}

} // namespace

// Looks one level down in `folder` for game folders and appends each "install" subfolder whose
// source record names a wanted SHA-256. Results build up in search.found across calls, which keeps
// later scans from listing one folder twice.
void scan_for_shared_source(SharedSearch& search, const std::string& folder, bool need_mark)
{
    if (folder.empty() || !is_real_folder(folder)) {
        return;
    }
    std::vector<fs::path> games;
    std::error_code ec;
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code kind_ec;
        // symlink_status keeps linked folders out, so only real subfolders are scanned.
        if (fs::is_directory(it->symlink_status(kind_ec))) {
            games.push_back(it->path());
        }
    }
    // Sorted by name, so candidates come in the same order on every run whatever the directory
    // order.
    std::sort(games.begin(), games.end(), [](const fs::path& x, const fs::path& y) {
        return x.filename().string() < y.filename().string();
    });
    for (const fs::path& game : games) {
        if (need_mark) {
            const std::string key = marked_game(read_file_text((game / kGameFolderMarkName).string()));
            // With a mark required, a folder whose mark names no game or names this very game is
            // skipped.
            if (key.empty() || key == search.game_key) {
                continue;
            }
        }
        const fs::path install = game / "install";
        // Own places and earlier finds are compared with same_place, so two paths to one folder
        // count as one.
        if (!is_real_folder(install) || is_same_folder_as_any(install, search.own_places) ||
            is_same_folder_as_any(install, search.found)) {
            continue;
        }
        const std::string sha256 = source_record_sha256(install.string());
        // Only an exact match with a wanted hash counts; a missing or malformed record gives empty
        // and is skipped.
        if (sha256.empty() || std::find(search.wanted.begin(), search.wanted.end(), sha256) == search.wanted.end()) {
            continue;
        }
        search.found.push_back(install.string());
    }
}

std::vector<std::string> find_shared_copies(const std::string& game_key, const std::vector<std::string>& wanted,
                                            const std::vector<std::string>& own_places,
                                            const std::vector<std::string>& extra_folders)
{
    SharedSearch search{game_key, wanted, own_places, {}};
    std::vector<std::string> families;
    FamilyRoot record;
    // A family root from the record comes first, then the home family folder, and the same text
    // twice is scanned once. Only these must carry game folder marks; the record folder and the
    // extra folders are scanned without that check.
    if (read_family_root(record) && !record.root.empty()) {
        families.push_back(record.root);
    }
    families.push_back(home_family_folder());
    std::vector<std::string> scanned;
    for (const std::string& family : families) {
        if (std::find(scanned.begin(), scanned.end(), family) != scanned.end()) {
            continue;
        }
        scanned.push_back(family);
        scan_for_shared_source(search, family, true);
    }
    scan_for_shared_source(search, family_record_folder(), false);
    for (const std::string& extra : extra_folders) {
        scan_for_shared_source(search, extra, false);
    }
    return std::move(search.found);
}

// Prepares `folder` as an empty stage holding only the shared-copy mark. Something already there
// is cleared only when it is a leftover stage (it holds the mark) or an empty folder. A link, a
// file, or a folder with other content is refused.
bool mark_shared_copy(const std::string& folder, std::string& error)
{
    const auto fail = [&](const char* what) {
        error = folder + what;
        return false;
    };
    const fs::path path(folder);
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        return fail(" is a link");
    }
    if (path_exists(path)) {
        if (!is_real_folder(folder)) {
            return fail(" is in the way");
        }
        if (path_exists(path / kSharedCopyMarkName)) {
            // What an unfinished shared copy left behind.
            step_remove_all(path, ec);
        } else {
            std::error_code empty_ec;
            const bool empty = fs::is_empty(path, empty_ec);
            if (empty_ec || !empty) {
                return fail(" holds files of someone else's");
            }
            step_remove(path, ec);
        }
        // Whether clearing worked is judged by the name being free, not by ec.
        if (name_taken(path)) {
            return fail(" could not be cleared");
        }
    }
    ec.clear();
    // Both the result and ec are checked; create_directories also returns false when nothing had
    // to be made.
    if (!fs::create_directories(path, ec) || ec) {
        return fail(" could not be made");
    }
    const fs::path mark = path / kSharedCopyMarkName;
    bool marked = false;
    if (file_step(FileStep::write, mark) == 0) {
        // O_EXCL with O_NOFOLLOW refuses a mark that already exists or is a link, so the file
        // written is a new one.
        FileHandle out(::open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        // Flushed: after a power cut, a stage holding files but no mark
        // would be taken for someone else's folder.
        marked = out.get() >= 0 && write_whole(out.get(), kSharedCopyMarkText.data(), kSharedCopyMarkText.size()) &&
                 ::fsync(out.get()) == 0 && out.close();
    }
    // The folder is synced after the mark. On any failure the half-made stage is removed, so no
    // unmarked stage stays behind.
    if (!marked || !sync_path(path)) {
        step_remove_all(path, ec);
        return fail(" could not be marked");
    }
    return true;
}

// Copies one listed file from `from_folder` to the same relative path under `to_folder`, hashing
// as it goes. It succeeds only when byte count and SHA-256 both match the listing. `bytes_done`
// carries on across files, so progress covers a whole source. On failure a partly written file
// stays in `to_folder` for the caller to remove.
bool check_copied_files(const std::string& from_folder, const std::string& to_folder, const SourceFile& file,
                        std::uint64_t& bytes_done, std::uint64_t total_bytes, const SharedCopyProgress& progress,
                        bool& cancelled, std::string& error)
{
    const auto fail = [&](const std::string& what) {
        error = file.path + what;
        return false;
    };
    // A game that builds its lists in code can hand any text here; only a
    // plain relative path stays inside both folders.
    if (!is_plain_relative_path(file.path)) {
        return fail(" is not a plain file");
    }
    std::string name;
    const FileHandle from_parent(open_parent_beneath(from_folder, file.path, false, name));
    if (from_parent.get() < 0) {
        // ELOOP from open_parent_beneath is reported as "not a plain file", anything else as
        // missing.
        return fail(errno == ELOOP ? " is not a plain file" : " is missing");
    }
    struct stat status {};
    // AT_SYMLINK_NOFOLLOW: a link in the last part is seen as a link, not its target, and then
    // fails S_ISREG.
    if (::fstatat(from_parent.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return fail(" is missing");
    }
    if (!S_ISREG(status.st_mode)) {
        return fail(" is not a plain file");
    }
    // Not blocking: what stands there now may have been swapped for a FIFO.
    const FileHandle from(::openat(from_parent.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (from.get() < 0) {
        return fail(errno == ELOOP ? " is not a plain file" : " could not be read");
    }
    // Checked again on the open descriptor, since the name may have changed between fstatat and
    // openat.
    if (::fstat(from.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return fail(" is not a plain file");
    }
    const fs::path to_path = fs::path(to_folder) / file.path;
    if (file_step(FileStep::write, to_path) != 0) {
        return fail(" could not be written");
    }
    const FileHandle to_parent(open_parent_beneath(to_folder, file.path, true, name));
    if (to_parent.get() < 0) {
        return fail(" could not be written");
    }
    // O_TRUNC: a file already at the destination is overwritten from its start.
    FileHandle to(::openat(to_parent.get(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (to.get() < 0) {
        return fail(" could not be written");
    }
    ::posix_fadvise(from.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    Sha256 hash;
    std::uint64_t count = 0;
    const std::unique_ptr<char[]> buffer(new char[kCopyPieceBytes]);
    bool read_failed = false;
    for (;;) {
        const ssize_t got = read_retrying(from.get(), buffer.get(), kCopyPieceBytes);
        if (got <= 0) {
            read_failed = got < 0;
            break;
        }
        const auto piece = static_cast<std::size_t>(got);
        count += piece;
        // Stops as soon as more bytes than listed arrive, so a growing file cannot fill the stage;
        // listed at 1000 bytes, a first read of 1048576 fails at once.
        if (count > file.size) {
            return fail(" is larger than listed");
        }
        hash.update(buffer.get(), piece);
        if (!write_whole(to.get(), buffer.get(), piece)) {
            return fail(" could not be written");
        }
        bytes_done += piece;
        if (progress) {
            // E.g. 3 MiB done of 12 MiB total gives 0.25; a total of zero reports 1.0 instead of
            // dividing by zero.
            const double fraction =
                total_bytes == 0 ? 1.0 : static_cast<double>(bytes_done) / static_cast<double>(total_bytes);
            // A false from the callback stops the copy, leaves the partial file, and sets
            // `cancelled` for the caller.
            if (!progress(fraction, file.path)) {
                cancelled = true;
                error = "cancelled";
                return false;
            }
        }
    }
    if (read_failed) {
        return fail(" could not be read");
    }
    // On the disk before the copy is put in place and the other game's
    // files are trusted to be here.
    if (::fsync(to.get()) != 0 || !to.close()) {
        return fail(" could not be written");
    }
    ::fsync(to_parent.get());
    // Size is checked before the hash, so a short file reports its byte count, e.g. "has 512
    // bytes, not 1024".
    if (count == file.size) {
        // The listed hash was checked as lower-case text by read_source_files, and is compared
        // here as plain text.
        return hash.hex() == file.sha256 ? true : fail(" does not match its SHA-256");
    }
    return fail(" has " + std::to_string(count) + " bytes, not " + std::to_string(file.size));
}

// Tries each found install folder in turn until one copy succeeds. With nothing to do or nothing
// found, the result is not done and has an empty message. When every candidate failed, it holds
// the problems joined by "; "; when the progress callback said stop, it is cancelled.
SharedCopyResult shared_copy_files(const std::vector<SourceFiles>& sources, const std::string& game_key,
                                   const std::string& install_folder, const std::vector<std::string>& own_places,
                                   const StageCheck& check_stage, const SharedCopyProgress& progress,
                                   const std::vector<std::string>& extra_folders)
{
    SharedCopyResult result;
    if (sources.empty() || install_folder.empty()) {
        return result;
    }
    std::vector<std::string> wanted;
    for (const SourceFiles& source : sources) {
        wanted.push_back(source.sha256);
    }
    std::vector<std::string> avoid = own_places;
    // The install folder itself is avoided too, so a game never copies from its own files.
    avoid.push_back(install_folder);
    const std::vector<std::string> found = find_shared_copies(game_key, wanted, avoid, extra_folders);
    if (found.empty()) {
        return result;
    }

    const fs::path install(install_folder);
    std::error_code ec;
    // An unfinished earlier shared copy: its files may all go.
    if (is_real_folder(install_folder) && fs::is_regular_file(fs::symlink_status(install / kSharedCopyMarkName, ec))) {
        // Entries are listed first and removed afterwards, so removal does not disturb the
        // directory iteration.
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(install, ec), end; !ec && it != end; it.increment(ec)) {
            entries.push_back(it->path());
        }
        for (const fs::path& entry : entries) {
            step_remove_all(entry, ec);
        }
    }
    const std::string stage =
        is_real_folder(install_folder) ? stage_for(install_folder) : beside(install_folder, ".part");
    {
        std::error_code kind_ec;
        const bool link = fs::is_symlink(fs::symlink_status(install, kind_ec));
        std::error_code empty_ec;
        const bool empty_folder = is_real_folder(install_folder) && fs::is_empty(install, empty_ec) && !empty_ec;
        // Only a missing install folder or an empty real one is filled; a link or a folder holding
        // files is left untouched.
        if (link || (path_exists(install) && !empty_folder)) {
            result.message = "the install folder already holds files";
            return result;
        }
    }

    // The folders the stage's marking makes above it, deepest first: a
    // copy that fails leaves none of them behind.
    std::vector<fs::path> made_above;
    // Walks up from the stage's parent while the name is free, stopping at the first existing
    // ancestor or the root; for /a/b/c/stage with only /a present it holds /a/b/c, then /a/b.
    for (fs::path above = fs::path(stage).parent_path(); !above.empty() && !name_taken(above);
         above = above.parent_path()) {
        made_above.push_back(above);
        if (above == above.parent_path()) {
            break;
        }
    }
    // Deepest first, so removing c leaves b empty for the next step; a folder that gained content
    // meanwhile is kept.
    const auto remove_made_above = [&] {
        for (const fs::path& above : made_above) {
            std::error_code ignored;
            if (is_real_folder(above.string()) && fs::is_empty(above, ignored) && !ignored) {
                step_remove(above, ignored);
            }
        }
    };

    std::vector<std::string> problems;
    for (const std::string& from : found) {
        const std::string sha256 = source_record_sha256(from);
        const SourceFiles* chosen = nullptr;
        // If several sources share that hash, the last one listed is used.
        for (const SourceFiles& source : sources) {
            if (source.sha256 == sha256) {
                chosen = &source;
            }
        }
        // A folder whose record no longer names a wanted hash is passed over.
        if (chosen == nullptr) {
            continue;
        }
        std::string error;
        // A stage that cannot be made ends the search at once, since every later candidate would
        // need the same stage.
        if (!mark_shared_copy(stage, error)) {
            problems.push_back(error);
            break;
        }
        const auto give_up = [&](const std::string& why) {
            // Removes the stage but not the folders above it, which the next candidate reuses;
            // they go at the end if no copy succeeds.
            step_remove_all(stage, ec);
            problems.push_back(from + ": " + why);
        };
        // done restarts at zero for each candidate, so progress runs from 0 to 1 again after an
        // earlier one failed.
        std::uint64_t done = 0;
        std::uint64_t total = 0;
        for (const SourceFile& file : chosen->files) {
            total += file.size;
        }
        bool cancelled = false;
        bool copied = true;
        for (const SourceFile& file : chosen->files) {
            if (!check_copied_files(from, stage, file, done, total, progress, cancelled, error)) {
                copied = false;
                break;
            }
        }
        if (!copied) {
            if (cancelled) {
                step_remove_all(stage, ec);
                remove_made_above();
                result.cancelled = true;
                result.message = "cancelled";
                return result;
            }
            give_up(error);
            continue;
        }
        // Checked after copying: the source folder vanishing meanwhile rejects the copy even
        // though every hash matched.
        if (!is_real_folder(from)) {
            give_up("the other game's files went away");
            continue;
        }
        // check_stage is optional; when given, it can reject the stage with its own message.
        if (check_stage && !check_stage(stage, error)) {
            give_up(error);
            continue;
        }
        std::error_code swap_ec;
        // The mark is passed along to put_in_place and removed from the install folder right
        // after, so a finished install carries no shared-copy mark.
        if (!put_in_place(stage, install_folder, kSharedCopyMarkName, swap_ec)) {
            give_up("the copied files could not be put in place");
            continue;
        }
        step_remove(install / kSharedCopyMarkName, ec);
        std::string ignored;
        // Manifest and record failures are ignored, since the files are already in place and
        // checked.
        write_manifest(install_folder, {}, FilesProgress(), &ignored, nullptr);
        write_source_record(install_folder, sha256, chosen->name, from, ignored);
        result.done = true;
        result.copied_from = from;
        result.sha256 = sha256;
        return result;
    }
    // Reached when every candidate failed or none matched; with no match at all, problems is empty
    // and so is the message.
    remove_made_above();
    result.message = join_texts(problems, "; ");
    return result;
}

} // namespace orvex
