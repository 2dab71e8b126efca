/*
 * Parses a game's sources list into SourceFiles records, and writes and reads back the small
 * record naming the source a folder's files came from. read_source_files checks each line as it
 * goes and builds into a local vector, so the caller's list changes only when the whole text has
 * passed. write_source_record refuses control bytes first, then builds the record's lines and
 * hands them to replace_file_text. source_record_sha256 reads the record back through
 * read_file_text, which limits the file's kind and size, and takes its first sha256= line.
 */
#include "orvex/shared_original.h"

#include "orvex/ascii_lower.h"
#include "orvex/control_bytes.h"
#include "orvex/fd_io.h"
#include "orvex/local_date.h"
#include "orvex/file_text.h"
#include "orvex/relative_path.h"
#include "orvex/text_lines.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

namespace fs = std::filesystem;

namespace {

// Marks and records are a few lines; anything larger is not one of them.
constexpr std::size_t kMostTextBytes = 1024 * 1024;

// At most 15 digits keeps size_value below 10^15, far under the 2^64 limit, so its running sum
// cannot wrap; an empty field is refused so that a missing size never reads as 0.
bool is_size_text(std::string_view text)
{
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

// Called only after is_size_text has passed, so every byte is a digit: "4096" gives
// ((4*10+0)*10+9)*10+6 = 4096.
std::uint64_t size_value(std::string_view text)
{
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
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

bool read_source_files(const std::string& text, std::vector<SourceFiles>& sources, std::string& error)
{
    // Sources gather here and reach `sources` only at the end, so every early return leaves the
    // caller's list untouched.
    std::vector<SourceFiles> read;
    // Counts every line, empty and comment lines included, so the "line <n>" of a message is the
    // line's real place in the text.
    int number = 0;
    const auto fail = [&](const std::string& message) {
        error = message;
        return false;
    };
    TextLines lines(text);
    for (std::string_view line; lines.next(&line);) {
        ++number;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::string prefix = "line " + std::to_string(number);
        // The name is everything after the first space behind the SHA-256, spaces kept, and stays
        // empty when there is no such space: "source <sha> Disc One" gives the name "Disc One".
        if (line.size() >= 7 && line.starts_with("source ")) {
            const std::string_view rest = line.substr(7);
            const std::size_t space = rest.find(' ');
            SourceFiles source;
            source.sha256 = std::string(rest.substr(0, space));
            if (space != std::string_view::npos) {
                source.name = std::string(rest.substr(space + 1));
            }
            if (!is_sha256_text(source.sha256)) {
                return fail(prefix + ": not a source's SHA-256");
            }
            // A source is known to be finished only when the next one starts, so its empty file
            // list is caught here; the last source is checked after the loop.
            if (!read.empty() && read.back().files.empty()) {
                return fail(prefix + ": the source before lists no files");
            }
            read.push_back(std::move(source));
            continue;
        }
        if (read.empty()) {
            return fail(prefix + ": a file before any source");
        }
        // Only the first two spaces split the line, so the path keeps any later ones: "<sha> 12 a
        // b.txt" gives size "12" and path "a b.txt"; a line with a single space has no path and is
        // refused.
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
        if (!is_plain_relative_path(file.path)) {
            return fail(prefix + ": not a plain relative path");
        }
        file.size = size_value(size);
        read.back().files.push_back(std::move(file));
    }
    // Reached with nothing read only when every line was empty or a comment, since a file line
    // before any source already failed inside the loop.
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
    // Not blocking: a FIFO planted under a record's name would wait for a
    // writer forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return {};
    }
    std::string text;
    struct stat status {};
    // fstat looks at the descriptor already opened, so the kind and size checked belong to the
    // file actually read, whatever the name points at afterwards.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::uint64_t>(status.st_size) <= kMostTextBytes) {
        char piece[16384];
        for (;;) {
            const ssize_t got = read_retrying(fd, piece, sizeof piece);
            if (got < 0 || text.size() + static_cast<std::size_t>(got) > kMostTextBytes) {
                // A read error, or a file that grew past the bound meanwhile.
                text.clear();
                break;
            }
            if (got == 0) {
                break;
            }
            text.append(piece, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    // Empty stands for every failure as well as for an empty file; a caller cannot tell them
    // apart.
    return text;
}

bool write_source_record(const std::string& folder, const std::string& sha256, const std::string& name,
                         const std::string& copied_from, std::string& error)
{
    // A line break in a name would add a line of its own to the record.
    if (has_control_byte(sha256) || has_control_byte(name) || has_control_byte(copied_from)) {
        error = "the source record could not be written";
        return false;
    }
    // The first line starts with '#', so source_record_sha256, which looks only for "sha256="
    // lines, passes over it.
    std::string text = "# The original source these files came from (orvex/shared_original.h).\n";
    text += "sha256=" + sha256 + "\nname=" + name + "\nat=" + utc_time_text() + "\n";
    if (!copied_from.empty()) {
        text += "copied_from=" + copied_from + "\n";
    }
    // Both failures give the same message, so the caller cannot tell a refused value from a failed
    // write.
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
    // symlink_status looks at the name itself rather than its target, so a record that is a
    // symbolic link is refused; when the status cannot be read it is no symlink, and
    // read_file_text below decides.
    if (fs::is_symlink(fs::symlink_status(record, failed))) {
        return {};
    }
    const std::string text = read_file_text(record.string());
    TextLines lines(text);
    for (std::string_view line; lines.next(&line);) {
        // Only the first "sha256=" line counts: when it holds no valid SHA-256 the answer is
        // empty, and later lines are not tried.
        if (line.size() >= 7 && line.starts_with("sha256=")) {
            const std::string value = ascii_lower(std::string(line.substr(7)));
            return is_sha256_text(value) ? value : std::string();
        }
    }
    return {};
}

} // namespace orvex
