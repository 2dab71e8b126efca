/*
 * Scans a picked path for a game and returns the best candidate found, with a report. A marker
 * file first stands for its folder; look_at then tries the folder's installed-copy probes, then
 * opening the path as a disc (a folder, or a file named like an image), and last reading a regular
 * file as an archive. Every look feeds one Walk, which keeps the best candidate, the report and
 * the progress state. scan_source rethrows what a progress call threw, and on a cancel returns no
 * candidate but still the place and the report.
 */
#include "orvex/finder/scan_source.h"

#include "orvex/archive/archive_reader.h"
#include "orvex/finder/cue_sheet.h"
#include "orvex/finder/disc_image.h"
#include "orvex/finder/private/find_in_folder.h"
#include "orvex/finder/private/look_in_archive.h"
#include "orvex/finder/private/walk.h"
#include "orvex/finder/private/walk_file.h"
#include "orvex/finder/private/walk_names.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

namespace orvex {

namespace {

namespace fs = std::filesystem;

// A disc file is read in pieces of this size, so that a size an image
// merely claims costs no more memory than the image can give.
constexpr std::uint64_t kDiscPieceBytes = 1u << 20;
// An INDEX 01 time in frames times this gives a track's byte offset in its file.
constexpr std::uint64_t kCdFrameBytes = 2352;

fs::file_status status_of(const std::string& path)
{
    // On error the status tests as neither a folder nor a regular file, so a missing path is
    // looked at as nothing.
    std::error_code ec;
    return fs::status(path, ec);
}

// A picked marker file (the game's program, say) stands for its folder.
std::string folder_of_marker(const std::string& path, const FileProbes& probes)
{
    if (!fs::is_regular_file(status_of(path))) {
        return path;
    }
    const fs::path picked(path);
    // Only the file name is lowered, and markers are compared byte for byte, so a marker listed
    // with capitals never matches.
    const std::string name = lower_copy(picked.filename().string());
    if (std::find(probes.markers.begin(), probes.markers.end(), name) == probes.markers.end()) {
        return path;
    }
    const fs::path folder = picked.parent_path();
    // A bare file name has an empty parent, so "." stands for the working folder.
    return folder.empty() ? std::string(".") : folder.string();
}

// The installed copy's probe files in a folder; whether any was there.
bool look_in_folder(const std::string& folder, Walk& walk)
{
    bool present = false;
    for (const FileProbe& probe : walk.probes->probes) {
        // Only probes with where 0 are looked for in a folder; look_in_disc takes those with where
        // 1.
        if (probe.where != 0) {
            continue;
        }
        const std::string file = find_in_folder(folder, probe.name);
        if (file.empty() || !fs::is_regular_file(status_of(file))) {
            continue;
        }
        std::vector<unsigned char> bytes;
        // A file over `largest` arrives cut after more than it, so check can tell its size from
        // the count.
        read_whole_file(file.c_str(), probe.largest, bytes);
        const ProbeVerdict verdict = probe.check(bytes);
        // A probe file counts as present even when refused, so look_at does not go on to open the
        // folder as a disc.
        present = true;
        if (!verdict.game.empty()) {
            Found candidate;
            // Kind 1 is the installed copy, which keep_best ranks one above a disc of the same
            // score.
            candidate.kind = 1;
            candidate.game = verdict.game;
            candidate.version = verdict.version;
            candidate.score = verdict.score;
            candidate.where = folder;
            candidate.direct = true;
            walk.keep_best(candidate);
        } else if (!verdict.why_not.empty()) {
            walk.add_report_line(probe.name + ": " + verdict.why_not);
        }
    }
    return present;
}

// The whole of `file`; false when any of it cannot be read.
bool read_disc_file(DiscImage& image, const DiscFile& file, std::vector<unsigned char>& bytes)
{
    // Example: a 2.5 MiB file is read in pieces of 1, 1 and 0.5 MiB.
    while (bytes.size() < file.size) {
        const std::size_t had = bytes.size();
        const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(kDiscPieceBytes, file.size - had));
        bytes.resize(had + piece);
        if (!image.read_file(file, had, piece, bytes.data() + had)) {
            return false;
        }
    }
    return true;
}

// The audio tracks of the sheet the disc was opened through.
void add_sheet_audio(const std::string& sheet, Found& candidate)
{
    std::vector<CueTrack> tracks;
    std::string error;
    if (!parse_cue(sheet, tracks, error)) {
        return;
    }
    for (const CueTrack& track : tracks) {
        if (!track.audio) {
            continue;
        }
        candidate.audio_files.push_back(track.file);
        candidate.audio_tracks.push_back(track.number);
        // A negative start is taken as 0 before frames become bytes: INDEX 01 at 300 frames gives
        // offset 705,600.
        candidate.audio_offsets.push_back(static_cast<std::uint64_t>(std::max<std::int64_t>(track.index01, 0)) *
                                          kCdFrameBytes);
    }
}

void look_in_disc(DiscImage& image, const std::string& path, Walk& walk)
{
    for (const FileProbe& probe : walk.probes->probes) {
        if (probe.where != 1) {
            continue;
        }
        const DiscFile* file = image.find(probe.name);
        // An oversized file is skipped unread and unreported, unlike the folder look, which reads
        // its head.
        if (file == nullptr || file->size > probe.largest) {
            continue;
        }
        std::vector<unsigned char> bytes;
        ProbeVerdict verdict;
        if (read_disc_file(image, *file, bytes)) {
            verdict = probe.check(bytes);
        } else {
            // An unreadable file becomes a refusal so that it shows in the report.
            verdict.why_not = probe.name + " could not be read";
        }
        if (!verdict.game.empty()) {
            Found candidate;
            candidate.kind = 2;
            candidate.game = verdict.game;
            candidate.version = verdict.version;
            candidate.score = verdict.score;
            candidate.where = path;
            candidate.direct = true;
            // open_source sets image.path only when the disc came through a CUE sheet, so only
            // then are audio tracks added.
            if (!image.path.empty()) {
                add_sheet_audio(image.path, candidate);
            }
            walk.keep_best(candidate);
        } else if (!verdict.why_not.empty()) {
            walk.add_report_line(verdict.why_not);
        }
    }
}

void look_in_archive_file(const std::string& path, Walk& walk)
{
    ArchiveReader reader;
    if (!reader.open_file(path)) {
        walk.add_report_line("not an archive this reads: " + reader.error);
        return;
    }
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    // walk.archive and walk.total let fraction() report progress through this file; walk.archive
    // is cleared again before `reader` goes out of scope.
    walk.archive = &reader;
    // A size that cannot be read, or 0, becomes 1 so that `total` is never 0.
    walk.total = ec || size == 0 ? 1 : static_cast<std::uint64_t>(size);
    look_in_archive(reader, path, {}, 0, walk);
    walk.archive = nullptr;
    if (!reader.error.empty()) {
        walk.add_report_line(reader.error);
    }
}

bool disc_image_name(const std::string& path)
{
    // The suffix test runs on a lowered copy, so "DISC.BIN" counts as an image.
    const std::string lower = lower_copy(path);
    return ends_with(lower, ".iso") || ends_with(lower, ".cue") || ends_with(lower, ".bin") ||
           ends_with(lower, ".img");
}

void look_at(const std::string& path, Walk& walk)
{
    const fs::file_status status = status_of(path);
    const bool folder = fs::is_directory(status);
    const bool file = fs::is_regular_file(status);
    // Only a folder in which a probe file was present stops here; otherwise it is still opened as
    // a disc.
    if (folder && !walk.probes->probes.empty() && look_in_folder(path, walk)) {
        return;
    }
    // A folder that does not open as a disc ends the look; an image file that does not open goes
    // on to the archive look.
    if (folder || disc_image_name(path)) {
        DiscImage image;
        std::string error;
        if (open_source(image, path, error)) {
            look_in_disc(image, path, walk);
            return;
        }
    }
    if (file) {
        look_in_archive_file(path, walk);
    }
}

} // namespace

Found scan_source(const std::string& path, const FileProbes& probes,
                  const std::function<bool(double, const std::string&)>& progress)
{
    Walk walk;
    walk.probes = &probes;
    walk.progress = progress;
    // The answer's place is the folder a marker stands for, not the picked file.
    const std::string where = folder_of_marker(path, probes);
    look_at(where, walk);
    // Rethrown only here, after every reader has returned, as Walk::thrown needs.
    if (walk.thrown) {
        std::rethrow_exception(walk.thrown);
    }
    Found answer;
    // A cancelled scan drops whatever candidate it had kept.
    if (walk.cancelled) {
        answer.cancelled = true;
    } else {
        answer = std::move(walk.best);
    }
    answer.where = where;
    answer.report = std::move(walk.report);
    return answer;
}

} // namespace orvex
