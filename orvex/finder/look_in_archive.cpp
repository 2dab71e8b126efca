#include "orvex/finder/private/look_in_archive.h"

#include "orvex/finder/private/cue_data_ranges.h"
#include "orvex/finder/private/iso_stream_probe.h"
#include "orvex/finder/private/walk_names.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>

namespace orvex {

namespace {

constexpr std::size_t kPieceBytes = 65536;
constexpr std::uint64_t kMostSheetBytes = 1'048'576;
// The picked archive is depth 0: members of the fourth archive inside it
// are not opened as archives.
constexpr int kDeepestArchive = 4;

// A CUE sheet member as the look keeps it: the folder it lies in (with its
// closing '/', empty at the top) and its tracks, each FILE name kept once
// however many tracks name it.
struct Sheet {
    struct Track {
        // Its place in `files`.
        std::size_t file = 0;
        int number = 0;
        std::int64_t start = 0;
        bool audio = false;
    };
    std::string folder;
    std::vector<std::string> files;
    std::vector<Track> tracks;
};

// What a kept sheet costs, counted against the scan's `kept_sheets`.
std::uint64_t bytes_of(const Sheet& sheet)
{
    std::uint64_t bytes = sizeof(Sheet) + sheet.folder.size() + sheet.tracks.size() * sizeof(Sheet::Track);
    for (const std::string& file : sheet.files) {
        bytes += sizeof(std::string) + file.size();
    }
    return bytes;
}

// The entries of a sheet's text, kept as a Sheet. A sheet's tracks name few
// files: a name is compared by its hash first.
Sheet kept_sheet(std::string folder, const std::vector<CueEntry>& entries)
{
    Sheet sheet;
    sheet.folder = std::move(folder);
    std::vector<std::size_t> hashes;
    for (const CueEntry& entry : entries) {
        const std::size_t hash = std::hash<std::string>{}(entry.file);
        std::size_t at = 0;
        while (at < sheet.files.size() && (hashes[at] != hash || sheet.files[at] != entry.file)) {
            ++at;
        }
        if (at == sheet.files.size()) {
            sheet.files.push_back(entry.file);
            hashes.push_back(hash);
        }
        sheet.tracks.push_back({at, entry.track, entry.start, entry.audio});
    }
    return sheet;
}

// A disc image member whose file a hook accepted, offered once every sheet
// of the archive is known.
struct WaitingImage {
    std::string member;
    Found candidate;
};

// What one call keeps about the members of its own archive.
struct ArchiveLook {
    ArchiveReader& reader;
    const std::string& path;
    const std::vector<FoundItem>& items;
    int depth = 0;
    Walk& walk;
    // The probes of files at the top of a disc: a streamed image is read
    // only that far.
    std::vector<const FileProbe*> disc_probes;
    std::vector<Sheet> sheets;
    std::vector<WaitingImage> images;
    // The piece that the unread rest of a member is read into.
    std::vector<unsigned char> piece;
};

// The first probe whose name is the member's whole (lower-cased) name or
// its last parts, after a '/': data/intro.dat matches game/data/intro.dat,
// not game/mydata/intro.dat.
const FileProbe* probe_named(const FileProbes& probes, const std::string& lower)
{
    for (const FileProbe& probe : probes.probes) {
        if (lower == probe.name || (lower.size() > probe.name.size() && ends_with(lower, probe.name) &&
                                    lower[lower.size() - probe.name.size() - 1] == '/')) {
            return &probe;
        }
    }
    return nullptr;
}

std::vector<FoundItem> items_and(const std::vector<FoundItem>& items, FoundItem last)
{
    std::vector<FoundItem> chain = items;
    chain.push_back(std::move(last));
    return chain;
}

void look_at_probe_file(ArchiveLook& look, const ArchiveReader::Entry& entry, const FileProbe& probe)
{
    const ProbeVerdict verdict = probe.check(read_member(look.reader, probe.largest));
    if (verdict.game.empty()) {
        if (!verdict.why_not.empty()) {
            look.walk.add_report_line(entry.name + ": " + verdict.why_not);
        }
        return;
    }
    Found candidate;
    candidate.kind = probe.where == 0 ? 1 : 2;
    candidate.game = verdict.game;
    candidate.version = verdict.version;
    candidate.score = verdict.score;
    candidate.where = look.path;
    candidate.items = look.items;
    candidate.inner_folder = entry.name.substr(0, entry.name.size() - probe.name.size());
    const std::string at = candidate.inner_folder.empty() ? "the top" : candidate.inner_folder;
    look.walk.add_report_line((candidate.kind == 1 ? "an installed copy at " : "a disc's files at ") + at);
    look.walk.keep_best(candidate);
}

// Said once for each budget, when it is first spent.
void tell_left_out(Walk& walk, const std::string& name, const char* what)
{
    walk.add_report_line(name + ": " + what + "; a scan keeps no more than " + std::to_string(kMostKeptSheets) +
                         " CUE sheets, " + std::to_string(kMostKeptTracks) + " tracks and " +
                         std::to_string(kMostKeptSheetBytes >> 20) + " MiB of them");
}

void note_sheet(ArchiveLook& look, const ArchiveReader::Entry& entry)
{
    // Past the bound a sheet is not even read: it could not be kept.
    if (look.walk.kept_sheets.spent()) {
        return;
    }
    const std::vector<unsigned char> bytes = read_member(look.reader, kMostSheetBytes);
    const std::size_t slash = entry.name.rfind('/');
    Sheet sheet = kept_sheet(entry.name.substr(0, slash == std::string::npos ? 0 : slash + 1),
                             cue_data_ranges(std::string(bytes.begin(), bytes.end())));
    if (!look.walk.kept_sheets.take(1, sheet.tracks.size(), bytes_of(sheet))) {
        tell_left_out(look.walk, entry.name, "left out with every CUE sheet after it");
        return;
    }
    look.sheets.push_back(std::move(sheet));
}

void look_at_image(ArchiveLook& look, const ArchiveReader::Entry& entry)
{
    const StreamDisc disc =
        probe_iso_stream(look.walk.watched(look.reader.entry_stream(), entry.name), look.disc_probes);
    // A cancel inside the stream leaves a disc read part way: nothing of it
    // is told or judged.
    if (!disc.iso || look.walk.cancelled) {
        return;
    }
    ProbeVerdict verdict;
    verdict.why_not = "it holds none of the game's files";
    if (disc.probe != nullptr) {
        verdict = disc.probe->check(disc.bytes);
    }
    std::string line = entry.name + ": a disc image labelled \"" + disc.label + "\"";
    // A hook that refuses without a reason leaves nothing to follow "but".
    if (verdict.game.empty() && !verdict.why_not.empty()) {
        line += ", but " + verdict.why_not;
    }
    look.walk.add_report_line(line);
    if (verdict.game.empty()) {
        return;
    }
    Found candidate;
    candidate.kind = 2;
    candidate.game = verdict.game;
    candidate.version = verdict.version;
    candidate.score = verdict.score;
    candidate.where = look.path;
    candidate.items = items_and(look.items, {disc.raw ? 2 : 1, entry.name, disc.data_offset});
    candidate.label = disc.label;
    candidate.image_member = entry.name;
    candidate.raw = disc.raw;
    candidate.data_offset = disc.data_offset;
    look.images.push_back({entry.name, std::move(candidate)});
}

void look_into_archive(ArchiveLook& look, const ArchiveReader::Entry& entry)
{
    ArchiveReader inner;
    if (!inner.open_stream(look.walk.watched(look.reader.entry_stream(), entry.name))) {
        return;
    }
    look.walk.add_report_line("into " + entry.name);
    look_in_archive(inner, look.path, items_and(look.items, {0, entry.name, 16}), look.depth + 1, look.walk);
}

void look_at_member(ArchiveLook& look, const ArchiveReader::Entry& entry)
{
    const std::string lower = lower_copy(entry.name);
    const std::size_t slash = lower.rfind('/');
    const std::string base = slash == std::string::npos ? lower : lower.substr(slash + 1);
    if (const FileProbe* probe = probe_named(*look.walk.probes, lower)) {
        look_at_probe_file(look, entry, *probe);
    } else if (ends_with(base, ".cue")) {
        note_sheet(look, entry);
    } else if (ends_with(base, ".iso") || ends_with(base, ".bin") || ends_with(base, ".img")) {
        look_at_image(look, entry);
    } else if (look.depth != kDeepestArchive && is_archive_name(base)) {
        look_into_archive(look, entry);
    }
}

// Each sheet that names the image (its folder and FILE, letters folded)
// gives the image all of its audio tracks, once per image it names. Each
// track's file is a text of its own there, counted against the scan's
// `given_tracks`: a sheet whose tracks do not fit gives none.
void add_audio_tracks(const std::vector<Sheet>& sheets, WaitingImage& image, Walk& walk)
{
    const std::string member = lower_copy(image.member);
    Found& found = image.candidate;
    for (const Sheet& sheet : sheets) {
        const bool names_image = std::any_of(sheet.files.begin(), sheet.files.end(), [&](const std::string& file) {
            return lower_copy(sheet.folder + file) == member;
        });
        if (!names_image) {
            continue;
        }
        std::size_t tracks = 0;
        std::uint64_t bytes = 0;
        for (const Sheet::Track& track : sheet.tracks) {
            if (track.audio) {
                ++tracks;
                bytes += sizeof(std::string) + sizeof(std::int32_t) + sizeof(std::uint64_t) + sheet.folder.size() +
                         sheet.files[track.file].size();
            }
        }
        const bool told = walk.given_tracks.spent();
        if (!walk.given_tracks.take(0, tracks, bytes)) {
            if (!told) {
                tell_left_out(walk, image.member, "audio tracks of its CUE sheets left out");
            }
            continue;
        }
        for (const Sheet::Track& track : sheet.tracks) {
            if (!track.audio) {
                continue;
            }
            found.audio_files.push_back(sheet.folder + sheet.files[track.file]);
            found.audio_tracks.push_back(track.number);
            // A time before the disc's start (INDEX 01 -1:00:00) begins the
            // track at the file's first byte.
            found.audio_offsets.push_back(static_cast<std::uint64_t>(std::max<std::int64_t>(track.start, 0)));
        }
    }
}

// libarchive moves past the unread rest of a member inside next(), where no
// progress is asked and no cancel heard. Where that unpacks it (a .tar.xz,
// a .tgz, a solid 7z: 15 MB of zeros unpack to about 100 GB), the rest is
// read here instead, through a watched stream that asks the progress
// callback every 4 MiB. A member whose data do not read (an encrypted one)
// is then passed over as next() passes it, and damage that ends the archive
// shows there, as before.
void pass_rest(ArchiveLook& look, const ArchiveReader::Entry& entry)
{
    if (look.walk.cancelled || !look.reader.skip_unpacks()) {
        return;
    }
    const std::string error = look.reader.error;
    look.piece.resize(kPieceBytes);
    const ByteReader rest = look.walk.watched(look.reader.entry_stream(), entry.name);
    while (rest(look.piece.data(), look.piece.size()) > 0) {
    }
    look.reader.error = error;
}

bool go_on(Walk& walk, const std::string& member)
{
    if (walk.cancelled) {
        return false;
    }
    if (walk.progress && !walk.progress(walk.fraction(), member)) {
        walk.cancelled = true;
    }
    return !walk.cancelled;
}

} // namespace

void look_in_archive(ArchiveReader& reader, const std::string& path, const std::vector<FoundItem>& items,
                     int depth, Walk& walk)
{
    ArchiveLook look{reader, path, items, depth, walk, {}, {}, {}, {}};
    if (walk.probes != nullptr) {
        for (const FileProbe& probe : walk.probes->probes) {
            if (probe.where == 1 && probe.name.find('/') == std::string::npos) {
                look.disc_probes.push_back(&probe);
            }
        }
    }
    // The cancel is looked at before moving on as well: next() would move
    // past the rest of a long member (a nested archive left half read)
    // first, and pass_rest does not read it once the walk is cancelled.
    ArchiveReader::Entry entry;
    while (walk.probes != nullptr && !walk.cancelled && reader.next(entry) && go_on(walk, entry.name)) {
        if (!entry.folder) {
            look_at_member(look, entry);
        }
        pass_rest(look, entry);
    }
    for (WaitingImage& image : look.images) {
        add_audio_tracks(look.sheets, image, walk);
        walk.keep_best(image.candidate);
    }
}

std::vector<unsigned char> read_member(ArchiveReader& reader, std::uint64_t limit)
{
    std::vector<unsigned char> bytes;
    while (bytes.size() <= limit) {
        const std::size_t had = bytes.size();
        bytes.resize(had + kPieceBytes);
        const std::int64_t got = reader.read(bytes.data() + had, kPieceBytes);
        bytes.resize(had + static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
        if (got <= 0) {
            break;
        }
    }
    return bytes;
}

} // namespace orvex
