/*
 * Keeps a rolling, readable log of update runs. Each append reads the whole old log, adds one
 * stamped line and trims to the tail keep_log_tail chooses. It then trims to the byte bound
 * read_file_text reads back and replaces the file through a ".new" work file. Run starts are found
 * by "== " right after a fixed 20-byte stamp, so stamp_now must keep that width.
 */
#include "orvex/update/notes/update_log.h"

#include "orvex/files/io/file_text.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/originals/shared_original.h"
#include "orvex/text/local_date.h"
#include "orvex/text/text_lines.h"
#include "orvex/update/private/note_file.h"

#include <algorithm>
#include <string_view>

namespace orvex {

namespace {

constexpr std::size_t kStampBytes = 20;
constexpr std::size_t kKeptRuns = 5;
constexpr std::size_t kKeptLines = 200;

bool is_run_start(const std::string& line)
{
    // A run start needs the 20-byte stamp plus the three bytes of "== ", so at least 23 bytes.
    return line.size() > kStampBytes + 2 && line.compare(kStampBytes, 3, "== ") == 0;
}

std::string stamp_now()
{
    const std::string now = local_time_text();
    // Always 20 bytes, so that a run's mark stays where the tail looks for it.
    return now.size() + 1 == kStampBytes ? now + " " : "0000-00-00 00:00:00 ";
}

} // namespace

std::vector<std::string> keep_log_tail(const std::vector<std::string>& lines, std::size_t runs,
                                       std::size_t most_lines)
{
    // The line bound first: with 250 lines and most_lines 200, from is 50.
    std::size_t from = lines.size() > most_lines ? lines.size() - most_lines : 0;
    if (runs > 0) {
        std::size_t seen = 0;
        for (std::size_t at = lines.size(); at > 0; --at) {
            if (is_run_start(lines[at - 1]) && ++seen == runs) {
                // max keeps whichever bound keeps less. If the 5th run start from the end sits at
                // index 120, from becomes 120; at index 10, it stays 50.
                from = std::max(from, at - 1);
                break;
            }
        }
    }
    return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end());
}

bool append_update_log(const std::string& folder, const std::string& text, bool starts_run)
{
    const std::string path = note_path(folder, kUpdateLogName);
    if (path.empty()) {
        return false;
    }
    make_note_folder(folder);
    std::vector<std::string> lines;
    std::string old;
    if (read_file_text(path, old)) {
        TextLines old_lines(old);
        for (std::string_view line; old_lines.next(&line);) {
            lines.emplace_back(line);
        }
        // The line feed that ends the last line leaves an empty piece behind it.
        if (!lines.empty() && lines.back().empty()) {
            lines.pop_back();
        }
    } else if (name_taken(path)) {
        // A log that is there but does not read is not an empty one.
        return false;
    }

    // The stamp comes first and the run mark right behind it, where is_run_start looks.
    std::string line = stamp_now() + (starts_run ? "== " : "");
    for (const char c : text) {
        line += c == '\r' || c == '\n' ? ' ' : c;
    }
    // An entry that alone exceeds the bound could never be kept, so it is refused rather than
    // trimming away the whole log.
    if (line.size() + 1 > kMostFileTextBytes) {
        return false;
    }
    lines.push_back(std::move(line));
    lines = keep_log_tail(lines, kKeptRuns, kKeptLines);

    std::size_t bytes = 0;
    for (const std::string& kept : lines) {
        bytes += kept.size() + 1;
    }
    std::size_t first = 0;
    // Drops the oldest lines until the total, each line counted with its LF, fits. The new line
    // alone fits by the check above, so the loop stops before passing it.
    for (; bytes > kMostFileTextBytes; ++first) {
        bytes -= lines[first].size() + 1;
    }
    std::string out;
    out.reserve(bytes);
    for (std::size_t at = first; at < lines.size(); ++at) {
        out += lines[at];
        out += '\n';
    }
    return replace_file_text(path, out, ".new");
}

} // namespace orvex
